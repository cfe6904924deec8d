#pragma once
// One gauge of a gauges page: what its dial shows (SGaugeLook) and what it recorded. A gauge
// records up to 79,999 samples into buffers of 80,000 entries (plus a guard), plays them back one
// sample per frame, pauses and steps through them.
#include <cstdint>
#include <memory>
#include <string>

namespace vantor::live {

enum class EGaugeState { Play = 0, Record = 1, Paused = 2, Full = 3, Stopped = 4 };

inline constexpr int kGaugeBufferSize = 80000;
// The guard entry after the buffer, as the recording format has always carried it.
inline constexpr double kGuardValue = 57005.0;
inline constexpr std::int32_t kGuardTime = 57005;
// A recording ends at Full after this many samples.
inline constexpr int kMaxSamples = kGaugeBufferSize - 1;

struct SBand {
    double low = 10.0;
    double high = 10.0;
    bool Hidden() const { return low == high; }
    bool operator==(const SBand&) const = default;
};

struct SGaugeLook {
    bool glare = false;
    bool digital = false;
    double minimum = -100.0;
    double maximum = 100.0;
    int rangeDecimals = 0;
    int valueDecimals = 0;
    int majorDivisions = 10;
    int minorSubdivisions = 3;
    std::string name;
    std::string unit;
    double startAngle = 135.0;
    double endAngle = 405.0;
    SBand green;
    SBand yellow;
    SBand red;
    double glareIntensity = 68.0 * 220.0 / 100.0;
    // Colours as 0x00BBGGRR.
    std::uint32_t textColour = 0x0000FF;
    std::uint32_t needleColour = 0x0000FF;
    std::uint32_t minorTickColour = 0x0000FF;
    std::uint32_t majorTickColour = 0x0000FF;
    std::uint32_t faceColour = 0x000000;
    std::uint32_t bezelColour = 0xC3CEC3;
    std::uint32_t greenColour = 0x00FF00;
    std::uint32_t yellowColour = 0x00FFFF;
    std::uint32_t redColour = 0x0000FF;

    void SetGlarePercent(double percent);
    bool operator==(const SGaugeLook&) const = default;
};

class CGauge {
  public:
    CGauge();
    ~CGauge();
    CGauge(const CGauge&) = delete;
    CGauge& operator=(const CGauge&) = delete;

    SGaugeLook& Look() { return look_; }
    const SGaugeLook& Look() const { return look_; }
    // SetRange: the scale, then the minimum as the live value (the needle rests at the bottom).
    void SetRange(double minimum, double maximum);
    bool ToggleDisplayMode();

    EGaugeState State() const { return state_; }
    // nowMs: milliseconds since midnight (UTC); used when Record is entered.
    void SetState(EGaugeState state, std::int64_t nowMs);
    bool HasBuffers() const { return values_ != nullptr; }
    int SampleCount() const { return count_; }
    int PlaybackPosition() const { return position_; }
    void SetPlaybackPosition(int position);
    std::int64_t RecordStart() const { return recordStart_; }

    // Clamps to the range and makes it the live value; in Record it is stored (a sample counts only
    // when it was stored). timed=false for values from a CSV load, which carry no time of their own.
    void ApplyValue(double value, bool timed, std::int64_t nowMs);
    double LiveValue() const { return live_; }
    // In Play or Paused with samples, the sample at the playback position; otherwise the live value.
    double ShownValue() const;

    // One frame was drawn: the shown value widens highest/lowest, and playback moves one sample on
    // (back to the first after the last) unless the gauge is paused or stopped.
    void FrameDrawn();
    // Paused gauges step through their samples, wrapping at both ends.
    void StepBack();
    void StepForward();

    // Count 0, both buffers zeroed, highest/lowest reset; the state stays.
    void Empty();
    void ResetMinMax();
    double Highest() const { return highest_; }
    double Lowest() const { return lowest_; }

    double ValueAt(int index) const;               // 0 outside the buffer
    std::int32_t TimeAt(int index) const;          // 0 outside the buffer
    void SetTimeAt(int index, std::int32_t time);  // CSV load: gauge 0 carries the file's times

  private:
    void EnsureBuffers();

    SGaugeLook look_;
    EGaugeState state_ = EGaugeState::Stopped;
    int count_ = 0;
    int position_ = 0;
    std::int64_t recordStart_ = 0;
    double live_ = 0.0;
    double highest_ = 0.0;
    double lowest_ = 0.0;
    std::unique_ptr<double[]> values_;
    std::unique_ptr<std::int32_t[]> times_;
};

// Milliseconds since midnight UTC from the system clock.
std::int64_t MillisecondsSinceMidnightUtc();

}  // namespace vantor::live
