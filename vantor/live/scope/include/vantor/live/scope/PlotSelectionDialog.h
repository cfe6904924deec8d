#pragma once
// "Select scope plots from Library": the plot library's Available and Selected lists, "Edit" for the
// range and decimals of a selected plot, and Save, which replaces the page's script with the
// generated one (only with a script that loads, atomically) and closes with OK.
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <string>
#include <vector>

#include "common/UserInteraction.h"
#include "vantor/live/scope/PlotScript.h"

namespace vantor::live {

inline constexpr const char* kPlotSelectionCaption = "Select scope plots from Library";
inline constexpr const char* kPlotEditCaption = "Edit Scope Plot Properties";

class CPlotEditDialog : public QDialog {
    Q_OBJECT
  public:
    CPlotEditDialog(const std::string& name, const SPlotEdit& values, QWidget* parent = nullptr);
    SPlotEdit Values() const;

  private:
    QDoubleSpinBox* minimum_;
    QDoubleSpinBox* maximum_;
    QSpinBox* decimals_;
};

class CPlotSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    // channels: the page's named channels in channel order. ui reports a script that cannot be written.
    CPlotSelectionDialog(const std::string& scriptFolder, const std::string& scriptPath,
                         const std::string& pageName,
                         const std::vector<CPlotSelection::SChannelInfo>& channels,
                         common::IUserInteraction* ui, QWidget* parent = nullptr);

    CPlotSelection& Selection() { return selection_; }
    QListWidget& AvailableList() { return *available_; }
    QListWidget& SelectedList() { return *selected_; }
    QPushButton& AddButton() { return *add_; }
    QPushButton& RemoveButton() { return *remove_; }
    QPushButton& EditButton() { return *edit_; }

    void MoveToSelected();
    void MoveToAvailable();
    // Edit with the values the edit dialog returns (the button runs the dialog itself).
    void EditSelected();
    void ApplyEdit(const std::string& name, const SPlotEdit& values);
    // Writes the script and closes with OK (also when it could not be written).
    void Save();

  private:
    void Fill();
    void AvailableChosen();
    void SelectedChosen();

    CPlotSelection selection_;
    std::string scriptPath_;
    std::string pageName_;
    common::IUserInteraction* ui_;
    QListWidget* available_;
    QListWidget* selected_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* edit_;
};

}  // namespace vantor::live
