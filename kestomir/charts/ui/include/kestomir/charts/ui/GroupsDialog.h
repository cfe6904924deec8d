#pragma once
// The groups window of a history chart: one entry per frame with its group name and range, checked when the
// frame is shown; the selected frame's name, range and autorange are edited below.
#include <QDialog>

#include "kestomir/charts/ChartModel.h"
#include "kestomir/model/KestomirSettings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {

class CGroupsDialog : public QDialog {
  public:
    CGroupsDialog(CChartModel& model, model::SKestomirSettings& settings, common::IUserInteraction& ui,
                  QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* RangeEdit() const { return from_; }
    QLineEdit* ToEdit() const { return to_; }
    QCheckBox* AutoCheck() const { return auto_; }
    QPushButton* OkButton() const { return ok_; }

  private:
    void Fill();
    void Select(int row);
    void Store(int row);
    void StoreName();
    void AutoClicked(bool on);
    void ItemChanged(QListWidgetItem* item);

    CChartModel& model_;
    model::SKestomirSettings& settings_;
    common::IUserInteraction& ui_;
    QListWidget* list_;
    QLineEdit* name_;
    QLineEdit* from_;
    QLineEdit* to_;
    QCheckBox* auto_;
    QPushButton* ok_;
    int selected_ = -1;
    bool filling_ = false;
};

}  // namespace kestomir::charts::ui
