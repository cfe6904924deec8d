#pragma once
// "Options": the four program options; OK stores them in the settings, which are written at exit.
#include <QDialog>

#include "kestomir/model/KestomirSettings.h"

class QCheckBox;

namespace kestomir::app {

class COptionsDialog : public QDialog {
  public:
    COptionsDialog(model::SKestomirSettings& settings, QWidget* parent = nullptr);
    QCheckBox* OpenMaximized() const { return maximized_; }
    QCheckBox* AutoOpenFileManager() const { return fileManager_; }
    QCheckBox* GroupsManager() const { return groups_; }
    QCheckBox* AutoParallel() const { return parallel_; }
    // "Default": the first two on, the groups manager off, parallel mode as it is.
    void Defaults();
    void accept() override;

  private:
    model::SKestomirSettings& settings_;
    QCheckBox *maximized_, *fileManager_, *groups_, *parallel_;
};

}  // namespace kestomir::app
