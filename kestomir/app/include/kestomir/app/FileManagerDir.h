#pragma once
// The "Directory" tab: the data folder, the filter and the recordings found there.
#include <QWidget>

class QLineEdit;
class QTreeWidget;

namespace kestomir::app {

class CFileManagerDialog;

class CFileManagerDir : public QWidget {
  public:
    explicit CFileManagerDir(CFileManagerDialog& dialog);
    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* FilterEdit() const { return filter_; }
    QTreeWidget* List() const { return list_; }
    // Reads the folder again with the folder and filter shown.
    void Refresh();
    void Browse();
    // The context menu's "&Delete" on a row.
    void DeleteRow(int row);

  private:
    CFileManagerDialog& dialog_;
    QLineEdit* folder_;
    QLineEdit* filter_;
    QTreeWidget* list_;
};

}  // namespace kestomir::app
