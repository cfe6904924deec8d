#pragma once
// The layouts dialog of a history chart: the layout files of the layout folder, loading one onto the chart
// and saving the chart's frame arrangement under a name.
#include <QDialog>
#include <filesystem>
#include <string>

#include "kestomir/charts/ChartModel.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {

inline constexpr const char* kLayoutExtension = ".lay";

// A layout file: the frame list through the atomic writer; reading is bounded.
bool SaveLayoutFile(const CChartModel& model, const std::filesystem::path& path, std::string* error);
bool LoadLayoutFile(CChartModel& model, const std::filesystem::path& path, std::string* error);

class CLayoutsDialog : public QDialog {
  public:
    CLayoutsDialog(CChartModel& model, const std::string& folder, common::IUserInteraction& ui,
                   QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    // Whether a layout was loaded onto the chart.
    bool Loaded() const { return loaded_; }
    void RefreshList();
    bool LoadSelected();
    bool SaveNamed();

  private:
    std::filesystem::path PathOf(const QString& name) const;

    CChartModel& model_;
    std::filesystem::path folder_;
    common::IUserInteraction& ui_;
    QListWidget* list_;
    QLineEdit* name_;
    QPushButton* load_;
    QPushButton* save_;
    bool loaded_ = false;
};

}  // namespace kestomir::charts::ui
