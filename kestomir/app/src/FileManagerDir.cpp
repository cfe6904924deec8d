/*
 * Directory page: folder and filter fields above a list of the recordings the model finds, one
 * list row per model row in the same order. Selecting a row makes the dialog choose that row's
 * recording, a double-click goes to the Data tab, and a context menu (not offered when choosing a
 * lap) deletes a recording. Refresh passes the folder and filter to the model, rebuilds the list
 * and selects the chosen recording again with the list's signals blocked.
 */
#include "kestomir/app/FileManagerDir.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/UserInteraction.h"
#include "kestomir/app/FileManagerDialog.h"

namespace kestomir::app {

CFileManagerDir::CFileManagerDir(CFileManagerDialog& dialog) : dialog_(dialog) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName("folder");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("browse");
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    auto* folderLabel = new QLabel("&Directory:", this);
    folderLabel->setBuddy(folder_);
    form->addRow(folderLabel, folderRow);
    filter_ = new QLineEdit(this);
    filter_->setObjectName("filter");
    form->addRow("Fil&ter:", filter_);
    layout->addLayout(form);
    list_ = new QTreeWidget(this);
    list_->setObjectName("recordings");
    QStringList columns;
    for (const auto& c : model::CRecordingList::Columns()) columns << QString::fromStdString(c);
    list_->setHeaderLabels(columns);
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Choosing a lap deletes no recording.
    list_->setContextMenuPolicy(dialog_.Use() == CFileManagerDialog::EUse::ChooseLap ? Qt::NoContextMenu
                                                                                     : Qt::CustomContextMenu);
    layout->addWidget(list_, 1);

    folder_->setText(QString::fromStdString(dialog_.Model().Settings().dataFolder));
    filter_->setText(QString::fromStdString(dialog_.Model().Settings().filter));
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(folder_, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    connect(filter_, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A list row is used as an index into the model's Rows; a null item or an out-of-range row
        // gives an empty path, which the dialog turns into no recording.
        const int row = item ? list_->indexOfTopLevelItem(item) : -1;
        const auto& rows = dialog_.Model().Rows();
        dialog_.ChooseRecording(row >= 0 && row < static_cast<int>(rows.size())
                                    ? rows[static_cast<std::size_t>(row)].basePath
                                    : std::filesystem::path());
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this] { dialog_.Tabs()->setCurrentIndex(CFileManagerDialog::kDataTab); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = list_->itemAt(at);
        if (item == nullptr) return;
        QMenu menu(this);
        QAction* remove = menu.addAction("&Delete");
        if (menu.exec(list_->viewport()->mapToGlobal(at)) == remove)
            DeleteRow(list_->indexOfTopLevelItem(item));
    });
}

void CFileManagerDir::Refresh() {
    model::CFileManagerModel& model = dialog_.Model();
    // An empty folder field leaves the model's folder as it was.
    if (!folder_->text().isEmpty()) model.SetFolder(folder_->text().toStdString());
    model.SetFilter(filter_->text().toStdString());
    // The chosen recording is read before model.Refresh, since the rows it builds may change.
    const std::filesystem::path chosen =
        model.HasRecording() ? model.Recording()->BasePath() : std::filesystem::path();
    const auto& rows = model.Refresh();
    // Without the blocker, clear and setCurrentItem would emit currentItemChanged and call
    // ChooseRecording in the middle of the rebuild.
    const QSignalBlocker block(list_);
    list_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(list_);
        const std::string texts[] = {row.date,      row.event,   row.place,
                                     row.vehicle,   row.driver,  std::to_string(row.laps),
                                     row.totalTime, row.fileName};
        // Eight texts in the order of the header's columns, with the lap count turned into a
        // string.
        for (int c = 0; c < 8; ++c) item->setText(c, QString::fromStdString(texts[c]));
        if (row.basePath == chosen) current = item;
    }
    // When the chosen recording is no longer listed, no item is made current.
    if (current != nullptr) list_->setCurrentItem(current);
}

void CFileManagerDir::Browse() {
    const std::string folder = dialog_.Ui().ChooseFolder("Directory", folder_->text().toStdString());
    // An empty answer leaves the folder field and the list unchanged.
    if (folder.empty()) return;
    folder_->setText(QString::fromStdString(folder));
    Refresh();
}

void CFileManagerDir::DeleteRow(int row) {
    if (row < 0) return;
    if (dialog_.Model().DeleteRecording(static_cast<std::size_t>(row))) {
        // When the deleted recording was the chosen one, the model has none left and the dialog is
        // switched to an empty choice before the list and pages are rebuilt.
        if (!dialog_.Model().HasRecording()) dialog_.ChooseRecording({});
        Refresh();
        dialog_.RecordingChanged();
    }
}

}  // namespace kestomir::app
