#pragma once
// The headless gauges page: its Lua state with the gauge functions, the 32 gauges, the tick that
// runs Periodic and applies the pending values, the buttons, keys and gauge menu, recording with
// the main window's record flag, the CSV save and load, speed steps, display mode and the stored
// gauge positions. The window (CGaugesPageWindow) draws it and owns the timer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vantor/live/gauges/GaugeSet.h"
#include "vantor/pages/PageModel.h"

namespace vantor::live {

// The page's push buttons, by their control numbers.
enum class EGaugeButton {
    Rewind = 1103,
    Forward = 1104,
    Stop = 1105,
    Pause = 1196,
    Play = 1107,
    Record = 1109
};

// Gauge menu items, by their numbers; 0 is a separator.
enum class EGaugeMenuItem {
    Separator = 0,
    ResetMinMax = 1,
    ResetAllMinMax = 2,
    PlaybackThis = 3,
    PlaybackAll = 4,
    RecordThis = 5,
    RecordAll = 6,
    EmptyThis = 7,
    EmptyAll = 8,
    LoadCsv = 10,
    PauseThis = 11,
    PauseAll = 12,
    Slower = 13,
    Normal = 14,
    Faster = 15,
    SaveCsv = 16,
};

struct SGaugeMenuEntry {
    EGaugeMenuItem item = EGaugeMenuItem::Separator;
    std::string text;  // empty for a separator
};

// Keys the page handles (the window maps its key codes to these).
enum class EGaugeKey { Enter, Space, Left, Right };

class CGaugesPageModel : public pages::CPageModel {
  public:
    CGaugesPageModel(ecu::SScriptContext& context, pages::IPageSite* site);
    ~CGaugesPageModel() override;

    CGaugeSet& Gauges() { return gauges_; }
    const CGaugeSet& Gauges() const { return gauges_; }

    // The record flag lives in the main window; without these the page keeps one of its own.
    void SetRecordFlagAccess(std::function<bool()> get, std::function<void(bool)> set);
    bool RecordFlag() const;
    void SetRecordFlag(bool on);
    // The page timer, which the window owns: -1 stops it, 0 starts it at the default interval of the
    // settings, anything else starts it with that many milliseconds.
    void SetTimerControl(std::function<void(int)> control) { timerControl_ = std::move(control); }
    // The time source of recordings (milliseconds since midnight UTC); tests set their own.
    void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }
    std::int64_t Now() const { return clock_(); }

    // Rebuilds the state: the gauges are forgotten, the script runs and its Setup declares them.
    bool LoadScript() override;
    // The tick: a requested reload, Periodic while online, then the record flag and the pending values.
    void TimerTick() override;
    // The window drew a frame after a tick: playback advances one sample, highest/lowest follow.
    void FrameDrawn();
    bool FrameDue() const { return frameDue_; }

    // The slider shows gauge 0: while it records, the count within 0-80,000; otherwise the
    // playback position within 0-count.
    int SliderMaximum() const;
    int SliderPosition() const;

    void PressGaugeButton(EGaugeButton button);
    // True when the key was handled.
    bool PressKey(EGaugeKey key);

    std::vector<SGaugeMenuEntry> Menu(int gauge) const;
    void ChooseMenuItem(EGaugeMenuItem item, int gauge);
    int PlaybackInterval() const { return playbackInterval_; }

    // Main window "Record": start empties every gauge and says "Logging on"; stop ends the recording
    // and saves it. Each returns whether it succeeded (a stop: whether a file was written).
    bool StartRecording();
    bool StopRecording();
    // Record toggled from the main window's command, by the current record flag.
    bool ToggleRecording() { return RecordFlag() ? StopRecording() : StartRecording(); }

    // "Save data to CSV": with the record flag set the recording stops and, once saved, the gauges
    // are emptied; with it clear the samples held are saved and kept. Works offline.
    bool SaveCsvCommand();
    void LoadCsvCommand();
    // The file parts of both, for a path already chosen.
    bool SaveCsvTo(const std::string& path, bool clearAfterwards);
    bool LoadCsvFrom(const std::string& path);

    // Stored positions ("Left"/"Top" under <settings key>\<script path>\<index>).
    std::string PositionKey(int gauge) const;
    void RestorePositions();
    // Dragging with the mouse (page client coordinates; pageWidth/Height of the page).
    void MouseDown(int x, int y);
    // True when the gauge moved.
    bool MouseMove(int x, int y, int pageWidth, int pageHeight);
    void MouseUp();
    bool IsDragging() const { return dragging_; }
    int DraggedGauge() const { return dragIndex_; }

    // Made current / deactivated.
    void Deactivate();

    static constexpr const char* kSaveTitle = "Choose log file to Save";
    static constexpr const char* kLoadTitle = "Choose log file to Load";
    static constexpr const char* kFilter = "Supported Files Types(*.csv)";

  protected:
    void RegisterPageFunctions(lua_State* L) override;

  private:
    void StartTimer(int interval);
    void StopTimer();
    void Status(const std::string& text);
    bool SettingFlag(const char* name) const;

    CGaugeSet gauges_;
    std::function<bool()> getRecord_;
    std::function<void(bool)> setRecord_;
    bool ownRecordFlag_ = false;
    std::function<void(int)> timerControl_;
    std::function<std::int64_t()> clock_;
    bool frameDue_ = false;
    int playbackInterval_ = 100;
    bool dragging_ = false;
    int dragIndex_ = -1;
    int grabDx_ = 0;
    int grabDy_ = 0;
    int dropX_ = -1;
    int dropY_ = -1;
};

}  // namespace vantor::live
