#pragma once
// "Select Logging Channels From Library" and its channel editor "Edit Logger Channel Properties": thin
// windows over CChannelSelection, which holds the rules.
#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/TwoListDialog.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/LoggerConfig.h"
#include "vantor/logger/ChannelSelection.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vantor::logger {

class CChannelEditDialog;

class CChannelSelectionDialog : public common::CTwoListDialog {
    Q_OBJECT
  public:
    // selection comes from CChannelSelection::Open; Save rewrites pageScript and the block's channels.
    CChannelSelectionDialog(std::unique_ptr<CChannelSelection> selection, std::filesystem::path pageScript,
                            ecu::CLoggerConfig& config, common::IUserInteraction& ui,
                            QWidget* parent = nullptr);
    ~CChannelSelectionDialog() override;

    CChannelSelection& Selection() { return *selection_; }

    void AddSelected() override;
    void RemoveSelected() override;
    // Closes the dialog when the script was written; stays open (the user was told) when not.
    void Save() override;
    // "Edit": the editor for the clicked selected entry; exec runs it unless tests replace the runner.
    void EditSelected() override;
    void SetEditRunner(std::function<bool(CChannelEditDialog&)> run) { runEdit_ = std::move(run); }

  private:
    void FillLists();
    void FollowRules();
    std::unique_ptr<CChannelSelection> selection_;
    std::filesystem::path pageScript_;
    ecu::CLoggerConfig& config_;
    common::IUserInteraction& ui_;
    std::function<bool(CChannelEditDialog&)> runEdit_;
};

class CChannelEditDialog : public QDialog {
    Q_OBJECT
  public:
    CChannelEditDialog(const SChannelRecord& record, common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The record with the values of the last accepted "Save".
    const SChannelRecord& Record() const { return record_; }
    SChannelEditValues Values() const;

    QLineEdit* UnitEdit() const { return unit_; }
    QLineEdit* FrequencyEdit() const { return frequency_; }
    QLineEdit* DecimalsEdit() const { return decimals_; }
    QCheckBox* SignedBox() const { return signed_; }
    // Top alarm, low alarm, offset 1, gain 1, offset 2, gain 2, top of range, bottom of range.
    QLineEdit* RealEdit(int index) const { return reals_[static_cast<std::size_t>(index)]; }
    QLineEdit* TableIdEdit() const { return tableId_; }
    QPushButton* SaveButton() const { return save_; }

    // Takes the values when they all read (and closes), else tells the user and stays open.
    void Save();

  private:
    SChannelRecord record_;
    common::IUserInteraction& ui_;
    QLineEdit* unit_ = nullptr;
    QLineEdit* frequency_ = nullptr;
    QLineEdit* decimals_ = nullptr;
    QCheckBox* signed_ = nullptr;
    std::array<QLineEdit*, 8> reals_{};
    QLineEdit* tableId_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace vantor::logger
