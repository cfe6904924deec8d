/*
 * Saves and loads a chart model's layout as a file, and offers a dialog to pick one by name from a
 * single folder. The free functions move raw bytes between CChartModel and disk: saving goes
 * through an atomic file, and loading checks the size before reading and then lets the model parse
 * the bytes. The dialog lists the readable files with the layout extension, with the extension cut
 * off. Picking an item copies its name into the name field, and Load, Save and double-click all
 * work from that field through PathOf, not from the selection. A successful load closes the dialog
 * as accepted, and a successful save rebuilds the list.
 */
#include "kestomir/charts/ui/LayoutsDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"
#include "common/UserInteraction.h"

namespace kestomir::charts::ui {

namespace {

constexpr const char* kCaption = "Kestomir";
// A layout holds at most a few hundred frames; anything far larger is not one.
constexpr std::uintmax_t kMaxLayoutBytes = 4u << 20;

}  // namespace

bool SaveLayoutFile(const CChartModel& model, const std::filesystem::path& path, std::string* error) {
    // The model serialises itself first, and the target file is opened only after the bytes exist.
    const std::vector<std::uint8_t> bytes = model.LayoutBytes();
    common::CAtomicFile file;
    if (!file.Open(path, error)) return false;
    if (!file.Write(bytes.data(), bytes.size())) {
        if (error) *error = "Cannot write " + path.string();
        // Write reports no text of its own, so the message is set here, and the file is discarded
        // instead of committed.
        file.Discard();
        return false;
    }
    return file.Commit(error);
}

bool LoadLayoutFile(CChartModel& model, const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    // The size is checked before any read, so a missing file (error code set) and an oversized one
    // both fail here with the same message.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxLayoutBytes) {
        if (error) *error = "Cannot read the layout " + path.string();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a stream that is neither good nor at end counts as failed, as when the file could not
    // be opened; an empty result alone is not treated as an error here.
    if (!in.good() && !in.eof()) {
        if (error) *error = "Cannot read the layout " + path.string();
        return false;
    }
    std::string message;
    // The model decides whether the bytes form a layout; its message is prefixed with the bare
    // file name, without the folder.
    if (!model.LoadLayout(bytes, &message)) {
        if (error) *error = path.filename().string() + ": " + message;
        return false;
    }
    return true;
}

// The list's current text is mirrored into the name field, so selecting an item and typing its
// name lead to the same Load or Save path.
CLayoutsDialog::CLayoutsDialog(CChartModel& model, const std::string& folder, common::IUserInteraction& ui,
                               QWidget* parent)
    : QDialog(parent), model_(model), folder_(folder), ui_(ui) {
    setObjectName("layoutsDialog");
    setWindowTitle(tr("Edit Layouts"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Layouts in %1").arg(QString::fromStdString(folder_.string())), this));
    list_ = new QListWidget(this);
    list_->setObjectName("layouts");
    layout->addWidget(list_, 1);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(tr("&Name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName("layoutName");
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    layout->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    load_ = new QPushButton(tr("&Load"), this);
    load_->setObjectName("load");
    save_ = new QPushButton(tr("&Save"), this);
    save_->setObjectName("save");
    auto* close = new QPushButton(tr("&Close"), this);
    buttons->addWidget(load_);
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(list_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        // The dialog closes as accepted only when loading succeeded; on failure the error has
        // already been shown and the dialog stays open.
        if (LoadSelected()) accept();
    });
    connect(load_, &QPushButton::clicked, this, [this] {
        if (LoadSelected()) accept();
    });
    connect(save_, &QPushButton::clicked, this, [this] { SaveNamed(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    RefreshList();
}

// Each shown entry is the file name minus the extension's length, so a listed stem maps back to
// the same path through PathOf.
void CLayoutsDialog::RefreshList() {
    list_->clear();
    const QDir dir(QString::fromStdString(folder_.string()));
    // Only readable regular files matching the extension are listed, sorted by name without regard
    // to case.
    for (const QString& f : dir.entryList({QString("*") + kLayoutExtension}, QDir::Files | QDir::Readable,
                                          QDir::Name | QDir::IgnoreCase))
        list_->addItem(f.left(f.size() - static_cast<int>(std::strlen(kLayoutExtension))));
}

std::filesystem::path CLayoutsDialog::PathOf(const QString& name) const {
    // The extension is appended to the name exactly as given; callers pass it already trimmed.
    return folder_ / (name.toStdString() + kLayoutExtension);
}

bool CLayoutsDialog::LoadSelected() {
    const QString name = name_->text().trimmed();
    // An empty name is a silent no-op: no message is shown and the dialog stays open.
    if (name.isEmpty()) return false;
    std::string error;
    if (!LoadLayoutFile(model_, PathOf(name), &error)) {
        ui_.Message(error, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    // Records that a layout was loaded while this dialog was open.
    loaded_ = true;
    return true;
}

bool CLayoutsDialog::SaveNamed() {
    const QString name = name_->text().trimmed();
    // A bare name: no folders, so a layout never lands outside the layout folder.
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        ui_.Message("Type a name for the layout", kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return false;
    }
    std::error_code ec;
    // The folder is created if absent; its error code is left unchecked, and only the save's own
    // result decides success.
    std::filesystem::create_directories(folder_, ec);
    std::string error;
    if (!SaveLayoutFile(model_, PathOf(name), &error)) {
        ui_.Message(error, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    // The list is rebuilt so a newly created file appears in it.
    RefreshList();
    return true;
}

}  // namespace kestomir::charts::ui
