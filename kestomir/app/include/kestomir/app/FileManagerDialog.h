#pragma once
// The File Manager: the "Active Data File Info" panel above the tabs "Directory", "Chart", "Data", "Info" and
// "Table". The pages are thin: what they do is CFileManagerModel's. Besides loading charts it serves as the
// chooser of one lap (the Build Track dialog's recording and lap), where it only reads.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestomir/charts/ui/BuildTrackDialog.h"
#include "kestomir/model/FileManagerModel.h"

class QLabel;
class QTabWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::app {

inline constexpr const char* kNoLapChosen = "Select the lap to build the track from.";
inline constexpr const char* kSeveralLapsChosen = "Select only one lap to build the track from.";

class CFileManagerDir;
class CFileManagerDestination;
class CFileManagerLapChan;
class CFileManagerInfos;
class CFileManagerOffsets;

class CFileManagerDialog : public QDialog {
  public:
    enum ETab { kDirectoryTab, kChartTab, kDataTab, kInfoTab, kTableTab };
    // LoadCharts: "OK" loads laps and channels into a chart. ChooseLap: "OK" takes one lap and closes; the
    // pages that edit recordings (and the Chart tab, which has nothing to say there) are disabled.
    enum class EUse { LoadCharts, ChooseLap };

    CFileManagerDialog(model::CFileManagerModel& model, common::IUserInteraction& ui,
                       QWidget* parent = nullptr, EUse use = EUse::LoadCharts);
    ~CFileManagerDialog() override;

    // The File Manager, modal over parent, on the data folder of settings: the recording and lap its "OK"
    // took; nothing when it was closed.
    static std::optional<charts::ui::SChosenLap> ChooseLap(model::SKestomirSettings& settings,
                                                           common::IUserInteraction& ui, QWidget* parent);
    EUse Use() const { return use_; }
    // What "OK" took in the ChooseLap use.
    const std::optional<charts::ui::SChosenLap>& ChosenLap() const { return chosen_; }

    model::CFileManagerModel& Model() { return model_; }
    common::IUserInteraction& Ui() { return ui_; }
    QTabWidget* Tabs() const { return tabs_; }
    CFileManagerDir& DirectoryPage() { return *dir_; }
    CFileManagerDestination& ChartPage() { return *destination_; }
    CFileManagerLapChan& DataPage() { return *lapChan_; }
    CFileManagerInfos& InfoPage() { return *infos_; }
    CFileManagerOffsets& TablePage() { return *offsets_; }
    // The texts of the "Active Data File Info" panel: Event, Place, Date.
    QStringList ActiveInfoTexts() const;

    // Chooses a recording (or none) and shows it on every page.
    void ChooseRecording(const std::filesystem::path& basePath);
    // After a change to the recording's files: every page reads it again.
    void RecordingChanged();
    // "OK" of the Data tab: the chosen laps and load names with the Chart tab's destination. The handler
    // loads them and says whether the File Manager may close.
    std::function<bool(model::EDestination, const std::vector<int>&, const std::vector<std::string>&)> onLoad;
    void Load();

    void done(int result) override;

  private:
    // Asks about unsaved info edits; false when the user keeps the page.
    bool LeaveInfoPage();
    // "OK" of the ChooseLap use: exactly one lap of non-zero length, else a message and the dialog stays.
    void TakeLap();

    model::CFileManagerModel& model_;
    common::IUserInteraction& ui_;
    const EUse use_;
    std::optional<charts::ui::SChosenLap> chosen_;
    QTabWidget* tabs_;
    QLabel* event_;
    QLabel* place_;
    QLabel* date_;
    CFileManagerDir* dir_;
    CFileManagerDestination* destination_;
    CFileManagerLapChan* lapChan_;
    CFileManagerInfos* infos_;
    CFileManagerOffsets* offsets_;
    int currentTab_ = 0;
};

}  // namespace kestomir::app
