#pragma once
// The "Info" tab: the recording's header information, editable, and the list of its files.
#include <QWidget>

#include "kestomir/model/InfoFields.h"

class QLineEdit;
class QListWidget;

namespace kestomir::app {

class CFileManagerDialog;

class CFileManagerInfos : public QWidget {
  public:
    explicit CFileManagerInfos(CFileManagerDialog& dialog);
    void Refresh();
    model::SInfoFields Fields() const;
    void SetFields(const model::SInfoFields& fields);
    bool IsModified() const;
    // Writes the fields; false when refused (the fields stay as typed).
    bool Save();
    void SetNow();
    QLineEdit* Edit(const char* objectName) const;
    QListWidget* Files() const { return files_; }

  private:
    CFileManagerDialog& dialog_;
    QLineEdit *event_, *place_, *date_, *time_, *identifier_, *driver_, *notes_;
    QListWidget* files_;
    model::SInfoFields shown_;
};

}  // namespace kestomir::app
