#pragma once
// The scope's recording: 32 channels of up to 80,000 frames with their time offsets, the channel
// settings the script makes, the state machine of the page's buttons and the live plot update that
// turns the newest samples into one pixel column per channel. Headless; the oscilloscope widget
// draws what it computes.
//
// The frames are a ring: a recording that runs past 80,000 frames keeps the most recent 80,000
// (plus the frame being filled), so everything recorded stays reachable and can be saved. Frame
// positions and counts are logical: 0 is the oldest frame kept.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vantor/live/scope/ScopeLayout.h"
#include "vantor/live/scope/ScopeTypes.h"

namespace vantor::live {

// One channel's newest pixel column in the live view.
struct SLiveSegment {
    int channel = 0;
    bool join = false;  // a line from (plotRight - shift, joinFromY) to (plotRight, midY)
    int joinFromY = 0;
    int midY = 0;
    int minY = 0;  // the vertical min-to-max line at plotRight
    int maxY = 0;
};

// What one plot update draws: scroll the plot image left by shift (or clear it when scroll is false
// and shift is not 0), then draw the segments. shift 0: nothing to draw yet.
struct SLiveStep {
    int shift = 0;
    bool scroll = false;
    std::vector<SLiveSegment> segments;
};

class CScopeRecorder {
  public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<std::int64_t()>;

    CScopeRecorder();
    CScopeRecorder(const CScopeRecorder&) = delete;
    CScopeRecorder& operator=(const CScopeRecorder&) = delete;

    // Tests drive time themselves; the default is the steady clock.
    void SetClock(Clock clock);
    std::int64_t Now() const;

    static bool ValidChannel(int channel) { return channel >= 0 && channel < kScopeChannels; }
    const SScopeChannel& Channel(int channel) const { return channels_[static_cast<std::size_t>(channel)]; }

    // --- what the script sets (invalid channels do nothing) ---
    void Append(double value, int channel);
    void SetRange(int channel, double minimum, double maximum, int decimals);
    void SetName(int channel, const std::string& name);
    void SetColour(int channel, std::uint32_t colour);
    void SetXUnits(const std::string& text);
    void SetYUnits(const std::string& text);
    const std::string& XUnits() const { return xUnits_; }
    const std::string& YUnits() const { return yUnits_; }
    void SetAutoRange(bool on) { autoRange_ = on; }
    int NamedCount() const { return namedCount_; }
    // "Edit Custom Plots": every channel loses its name and active flag; the named count is 0.
    void ClearChannelNames();

    // --- view settings ---
    int AxisChannel() const { return axisChannel_; }
    void NextAxisChannel();
    void PreviousAxisChannel();
    unsigned MsPerPixel() const { return msPerPixel_; }
    void SetMsPerPixel(unsigned ms);
    std::uint32_t Background() const { return background_; }
    std::uint32_t GridColour() const { return gridColour_; }
    void SetBackground(std::uint32_t colour);
    void SetGridColour(std::uint32_t colour);
    int CursorX() const { return cursorX_; }
    // A click in the paused view: the cursor goes there, or away when x is outside the plot.
    // Ignored in the other states.
    void ClickAt(int x);
    void SetClientSize(int width, int height);
    SScopeLayout Layout() const;

    // --- frames ---
    EScopeState State() const { return state_; }
    int Position() const { return position_; }
    int Count() const { return count_; }
    // Value and time offset of a logical frame 0 .. kScopeFrames (unchecked beyond that).
    double Value(int channel, int frame) const { return values_[Index(channel, frame)]; }
    std::uint32_t Time(int frame) const { return times_[Slot(frame)]; }
    // The values of one channel as a ring: frame f lives at RawValues(c)[(RingHead() + f) % RingSize()].
    const double* RawValues(int channel) const {
        return &values_[static_cast<std::size_t>(channel) * RingSize()];
    }
    const std::uint32_t* RawTimes() const { return times_.data(); }
    int RingHead() const { return head_; }
    static constexpr int RingSize() { return kScopeFrames + 1; }

    // The frame advance of the page timer and of scope.NextFrame.
    void AdvanceFrame();
    // The live plot update for the current frame (see SLiveStep).
    SLiveStep PlotUpdate();

    // --- the page's buttons; each returns false when the state ignores it ---
    bool Record();
    void Stop();
    void Pause();  // toggles between the running and paused states
    bool Play();
    bool Rewind();
    bool Forward();
    bool SeekTo(int position);  // the slider, in Playback Paused with frames

    // Replaces the frames by loaded ones: times[f] and, for each f, values[f * channels.size() + k]
    // of channel channels[k]; other channels get no values and lose their active flag.
    void ReplaceFrames(const std::vector<std::uint32_t>& times, const std::vector<int>& channels,
                       const std::vector<double>& values);

    // Grid image revisions: every change that redraws the grid (range, colour, units, axis, time
    // base, size, cursor) counts up, and the listener (the widget) hears of it.
    std::uint64_t GridRevision() const { return gridRevision_; }
    void SetGridListener(std::function<void()> listener) { gridListener_ = std::move(listener); }
    void GridChanged();

    // The cursor column's values are written by the paused view.
    void SetCursorValue(int channel, double value) {
        channels_[static_cast<std::size_t>(channel)].cursorValue = value;
    }

  private:
    std::size_t Slot(int frame) const { return static_cast<std::size_t>((head_ + frame) % RingSize()); }
    std::size_t Index(int channel, int frame) const {
        return static_cast<std::size_t>(channel) * RingSize() + Slot(frame);
    }
    void ClearFrame(int frame);
    void ResetRunning();
    void ForgetLastPlotted();

    Clock clock_;
    std::array<SScopeChannel, kScopeChannels> channels_;
    std::vector<double> values_;        // channel-major, RingSize() slots per channel
    std::vector<std::uint32_t> times_;  // ms since the recording start, per slot
    std::string xUnits_ = "Samples";
    std::string yUnits_ = "Y units";
    int namedCount_ = 0;
    int axisChannel_ = 0;
    bool autoRange_ = false;
    unsigned msPerPixel_ = 10;
    std::uint32_t background_ = 0;
    std::uint32_t gridColour_ = 0xFFFF00;
    int cursorX_ = -1;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    EScopeState state_ = EScopeState::Stopped;
    int head_ = 0;
    int position_ = 0;
    int count_ = 0;
    std::int64_t recordStart_ = 0;
    std::int64_t lastDraw_ = 0;
    std::uint64_t gridRevision_ = 0;
    std::function<void()> gridListener_;
};

}  // namespace vantor::live
