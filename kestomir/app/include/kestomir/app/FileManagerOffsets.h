#pragma once
// The "Table" tab ("Manage Offsets"): the channels' calibrations, one edited at a time.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace kestomir::app {

class CFileManagerDialog;

class CFileManagerOffsets : public QWidget {
  public:
    explicit CFileManagerOffsets(CFileManagerDialog& dialog);
    QTreeWidget* List() const { return list_; }
    void Refresh();
    // Fills the editors from a channel (a double-click on its row).
    void Edit(int channel);
    bool Save();
    QLineEdit* Field(const char* objectName) const;
    QComboBox* Unit() const { return unit_; }
    QSpinBox* Decimals() const { return decimals_; }

  private:
    CFileManagerDialog& dialog_;
    QTreeWidget* list_;
    QLineEdit *channel_, *offset_, *gain_, *off2_, *gain2_, *min_, *max_, *lower_, *upper_;
    QComboBox* unit_;
    QSpinBox* decimals_;
    QCheckBox* signed_;
    int editing_ = -1;
};

}  // namespace kestomir::app
