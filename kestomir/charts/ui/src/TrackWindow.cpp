/*
 * Shows the track map for the current document and lets the user pick which track file to draw.
 * CTrackWindow fills a combo box with the default tracks named by the document's places and with
 * the .trk files in the tracks folder. It loads the chosen file once and hands it to CTrackLayout.
 * CTrackLayout caches the drawn map in an image and paints the distance marker over it on every
 * repaint. The last choice is remembered per document pointer, and SetDocument must run again
 * after anything that can change the files, as ShowBuildTrack does.
 */
#include "kestomir/charts/ui/TrackWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/UserInteraction.h"
#include "kestomir/charts/ui/BuildTrackDialog.h"
#include "kestomir/charts/ui/TrackPainter.h"

namespace kestomir::charts::ui {

CTrackLayout::CTrackLayout(QWidget* parent) : QWidget(parent) {
    setObjectName("trackLayout");
    // paintEvent covers the whole widget with the cached image, so Qt need not clear the widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
}

void CTrackLayout::SetTrack(const CTrack* track) {
    track_ = track;
    // A new track forces the cached map to be redrawn on the next paint.
    dirty_ = true;
    update();
}

void CTrackLayout::SetDistance(std::uint32_t distance) {
    // An unchanged distance causes no repaint, so frequent cursor updates cost nothing while the
    // marker stays put.
    if (distance == distance_) return;
    distance_ = distance;
    update();
}

std::pair<int, int> CTrackLayout::MarkerPosition() const {
    if (track_ == nullptr || track_->points.empty()) return {65535, 65535};
    // Uses the widget's own rectangle from (0, 0), as paintEvent does through rect(), so the
    // result matches where the marker is drawn.
    return track_->PointPosition(distance_, 0, 0, width(), height());
}

void CTrackLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only marks the map stale; the redraw waits for the next paintEvent.
    dirty_ = true;
}

void CTrackLayout::paintEvent(QPaintEvent*) {
    // The map is redrawn only when it is marked dirty or the widget size no longer matches the
    // cached image; the wait cursor covers that costly step.
    if (dirty_ || picture_.size() != size()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // expandedTo keeps the image at least 1x1 when the widget has zero width or height.
        picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter p(&picture_);
        PaintTrack(p, track_, picture_.rect());
        dirty_ = false;
        QApplication::restoreOverrideCursor();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    // The marker is painted fresh each time over the cached map, so moving it never redraws the
    // track.
    PaintTrackMarker(painter, track_, rect(), distance_);
}

CTrackWindow::CTrackWindow(model::SKestomirSettings& settings, common::IUserInteraction& ui, QWidget* parent)
    : QWidget(parent), settings_(settings), ui_(ui) {
    setObjectName("trackWindow");
    setWindowTitle(tr("Track"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    combo_ = new QComboBox(this);
    combo_->setObjectName("layouts");
    build_ = new QPushButton(tr("Build Track..."), this);
    build_->setObjectName("buildTrack");
    row->addWidget(combo_, 1);
    row->addWidget(build_);
    layout->addLayout(row);
    area_ = new CTrackLayout(this);
    layout->addWidget(area_, 1);
    // Index changes made while SetDocument refills the combo are ignored through filling_.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { Choose(index); });
    connect(build_, &QPushButton::clicked, this, [this] { ShowBuildTrack(); });
    // Starts with no document, so the folder's files are offered but nothing is drawn.
    SetDocument(nullptr);
}

std::optional<std::filesystem::path> CTrackWindow::DefaultTrackFile(const model::SKestomirSettings& settings,
                                                                    const std::string& place) {
    // Places are looked up upper-cased, and an empty stored name counts as no default.
    const auto it = settings.defaultTracks.find(model::UpperLatin1(place));
    if (it == settings.defaultTracks.end() || it->second.empty()) return std::nullopt;
    // Stored names may carry the other system's folder separator.
    std::string name = it->second;
    // Each backslash becomes a forward slash before the name is joined under tracksFolder.
    for (char& c : name)
        if (c == '\\') c = '/';
    return std::filesystem::path(settings.tracksFolder) / name;
}

// Loads a track file on first request and keeps it in loaded_ keyed by path, so returned pointers
// stay valid until loaded_ is cleared. A failed load is not cached and is tried again next time.
// Only the incompatibility message is shown; other failures just return nullptr.
const CTrack* CTrackWindow::Loaded(const std::filesystem::path& path) {
    auto it = loaded_.find(path);
    if (it == loaded_.end()) {
        std::string message;
        auto track = CTrack::LoadFile(path, &message);
        if (!track) {
            if (message == CTrack::IncompatibleText())
                ui_.Message(message, "Kestomir", common::EButtons::Ok, common::EIcon::Warning);
            return nullptr;
        }
        it = loaded_.emplace(path, std::make_unique<CTrack>(std::move(*track))).first;
    }
    return it->second.get();
}

void CTrackWindow::SetDocument(const model::CKestomirDoc* document) {
    document_ = document;
    places_ = document ? document->Tracks().size() : 0;
    filling_ = true;
    combo_->clear();
    std::vector<std::filesystem::path> offered;
    // offer skips paths already offered, so a default track that also sits in the tracks folder
    // appears once, at its first position.
    auto offer = [&](const std::filesystem::path& p) {
        if (std::find(offered.begin(), offered.end(), p) != offered.end()) return;
        offered.push_back(p);
        combo_->addItem(QString::fromStdString(p.filename().string()), QString::fromStdString(p.string()));
    };
    std::optional<std::filesystem::path> preferred;
    if (document != nullptr)
        for (const auto& [place, node] : document->Tracks())
            if (const auto file = DefaultTrackFile(settings_, node->PlaceKey())) {
                offer(*file);
                // The first place with a default track sets the preferred entry.
                if (!preferred) preferred = *file;
            }
    const QDir dir(QString::fromStdString(settings_.tracksFolder));
    for (const QString& f : dir.entryList({"*.trk", "*.TRK"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        offer(std::filesystem::path(settings_.tracksFolder) / f.toStdString());
    // A choice remembered for this document overrides the default; with no document, no remembered
    // choice is used.
    if (const auto it = chosen_.find(document); document != nullptr && it != chosen_.end())
        preferred = it->second;
    // The entry matching the preferred path is selected. Without a match the first entry is
    // selected, and -1 is used when nothing is offered.
    int index = offered.empty() ? -1 : 0;
    for (std::size_t i = 0; preferred && i < offered.size(); ++i)
        if (offered[i] == *preferred) index = static_cast<int>(i);
    // This still runs under filling_, so it does not reach Choose; Choose is called explicitly
    // below.
    combo_->setCurrentIndex(index);
    filling_ = false;
    // Without a document's place the tracks folder's files are offered but none is drawn.
    if (document == nullptr || document->Tracks().empty())
        area_->SetTrack(nullptr);
    else
        Choose(index);
}

void CTrackWindow::Choose(int index) {
    if (filling_) return;
    if (index < 0) {
        area_->SetTrack(nullptr);
        return;
    }
    const std::filesystem::path path = combo_->itemData(index).toString().toStdString();
    // The choice is remembered for the current document so a later SetDocument can restore it.
    if (document_ != nullptr) chosen_[document_] = path;
    // A file that fails to load leaves the map empty.
    area_->SetTrack(Loaded(path));
}

void CTrackWindow::SetCursorDistance(std::uint32_t distance) { area_->SetDistance(distance); }

void CTrackWindow::SetConfigFolder(const std::filesystem::path& folder) {
    // The build dialog uses this loader only when the document has none of its own.
    loader_ = std::make_unique<model::CLapChannelLoader>(folder, &settings_);
}

void CTrackWindow::ShowBuildTrack() {
    CBuildTrackDlg dialog(ui_, settings_.tracksFolder, settings_.dataFolder, this);
    model::CLapChannelLoader* shared = document_ != nullptr ? document_->ChannelLoader() : nullptr;
    dialog.SetChannelLoader(shared != nullptr ? shared : loader_.get());
    dialog.SetSpeedAliases(settings_.speedAliases);
    if (const CTrack* track = Layout()) dialog.SetTrack(*track);
    // The dialog gets a wrapper that passes the dialog itself to chooseLap.
    if (chooseLap) dialog.chooseLap = [this, &dialog] { return chooseLap(&dialog); };
    dialog.exec();
    // A saved layout may have replaced a file that is shown.
    loaded_.clear();
    // Rebuilding the combo picks up new track files and reloads the chosen one from disk, since
    // the cache was just emptied.
    SetDocument(document_);
}

}  // namespace kestomir::charts::ui
