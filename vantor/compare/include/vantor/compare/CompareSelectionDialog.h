#pragma once
// "Compare Maps": chooses what to compare ("ECU" while online, or two calibration files) and runs
// the compare job one step per 10 ms timer tick with its progress text and bar, then shows the
// results window. The collected texts go to private temporary files that are deleted afterwards.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/compare/CompareJob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantor::compare {

class CCompareResultsDialog;

class CCompareSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Compare Maps";
    static constexpr const char* kEcuItem = "ECU";
    static constexpr const char* kFilesItem = "Cal Files";
    static constexpr const char* kMissingText = "Must Enter filename to compare with";
    static constexpr const char* kMissingCaption = "Error - filename missing";
    static constexpr const char* kFailedCaption = "Calibration Compare";
    static constexpr const char* kFirstBrowseTitle = "First file to compare";
    static constexpr const char* kSecondBrowseTitle = "Second file to compare";
    static constexpr const char* kFilter = "Supported Files Types(*.cal)";
    static constexpr int kTickMs = 10;

    // online: whether "ECU" is offered; iface and host are the program's, used for "ECU" (and host
    // to hide the main window while a browse dialog is up).
    CCompareSelectionDialog(std::string scriptFolder, bool online, ecu::CInterface* iface,
                            ecu::IHostWindow* host, common::IUserInteraction& ui, QWidget* parent = nullptr);
    ~CCompareSelectionDialog() override;

    // How the results are shown (the default runs the results window modally, then deletes the
    // temporary files). Tests replace it.
    std::function<void(CCompareResultsDialog&)> showResults;

    QComboBox* SourceBox() const { return source_; }
    QLineEdit* FirstEdit() const { return first_; }
    QLineEdit* SecondEdit() const { return second_; }
    QPushButton* FirstBrowseButton() const { return firstBrowse_; }
    QPushButton* SecondBrowseButton() const { return secondBrowse_; }
    QPushButton* CompareButton() const { return compare_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* ProgressLabel() const { return progressText_; }
    QProgressBar* ProgressBar() const { return progress_; }
    bool Running() const { return timer_.isActive(); }
    const CCompareJob* Job() const { return job_.get(); }

    // The "Compare" button: checks the names, then starts the timer (after the work has finished
    // it closes the dialog). False when a name is missing.
    bool StartCompare();
    // One timer tick.
    void Tick();

  private:
    bool EcuChosen() const;
    void Browse(QLineEdit* edit, const char* title);
    void Finished();

    std::string scriptFolder_;
    ecu::CInterface* iface_ = nullptr;
    ecu::IHostWindow* host_ = nullptr;
    common::IUserInteraction& ui_;
    QComboBox* source_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    QPushButton* firstBrowse_ = nullptr;
    QPushButton* secondBrowse_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer timer_;
    std::unique_ptr<CCompareJob> job_;
    bool done_ = false;
};

}  // namespace vantor::compare
