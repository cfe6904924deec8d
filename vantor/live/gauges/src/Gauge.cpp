/*
 * A gauge holds its look, the live value and, once a state change first allocates them, buffers of
 * recorded values and millisecond time offsets, each with a guard slot at the end. SetState moves
 * between recording and playback, and ApplyValue clamps each value to the range and appends it
 * while recording, until the buffer is full. ShownValue picks the recorded sample at the playback
 * position in Play or Paused, and the live value otherwise. FrameDrawn, called once per drawn
 * frame, tracks the highest and lowest shown values and advances the position, wrapping to the
 * start.
 */
#include "vantor/live/gauges/Gauge.h"

#include <algorithm>
#include <chrono>

namespace vantor::live {

namespace {
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
}

void SGaugeLook::SetGlarePercent(double percent) {
    // 0 to 100 percent maps onto 0 to 220: 50 gives 110.
    glareIntensity = std::clamp(percent, 0.0, 100.0) * 220.0 / 100.0;
}

// The extremes start inverted (highest at the minimum, lowest at the maximum), so the first frame
// replaces both.
CGauge::CGauge() { ResetMinMax(); }

CGauge::~CGauge() = default;

void CGauge::SetRange(double minimum, double maximum) {
    look_.minimum = minimum;
    look_.maximum = maximum;
    // The needle rests at the bottom; a range change is no sample of a recording.
    live_ = minimum;
}

bool CGauge::ToggleDisplayMode() {
    look_.digital = !look_.digital;
    return look_.digital;
}

void CGauge::EnsureBuffers() {
    if (values_) return;
    // One extra slot holds a guard value past the last sample. Empty leaves it untouched.
    values_ = std::make_unique<double[]>(kGaugeBufferSize + 1);
    times_ = std::make_unique<std::int32_t[]>(kGaugeBufferSize + 1);
    values_[kGaugeBufferSize] = kGuardValue;
    times_[kGaugeBufferSize] = kGuardTime;
}

void CGauge::SetState(EGaugeState state, std::int64_t nowMs) {
    // Setting the current state again does nothing, so a repeated Record keeps its start time.
    if (state == state_) return;
    state_ = state;
    EnsureBuffers();
    if (state == EGaugeState::Record) recordStart_ = nowMs;
    // Entering Play starts the extremes over for the playback.
    if (state == EGaugeState::Play) ResetMinMax();
}

void CGauge::SetPlaybackPosition(int position) { position_ = std::clamp(position, 0, kMaxSamples); }

void CGauge::ApplyValue(double value, bool timed, std::int64_t nowMs) {
    // Values beyond the range are pinned to its ends before being shown or stored.
    if (value > look_.maximum) {
        value = look_.maximum;
    } else if (value < look_.minimum) {
        value = look_.minimum;
    }
    live_ = value;
    if (!HasBuffers() || state_ != EGaugeState::Record) return;
    // Once kMaxSamples are stored, the next value switches the gauge to Full and is not stored.
    if (count_ > kMaxSamples - 1) {
        state_ = EGaugeState::Full;
        return;
    }
    values_[count_] = value;
    // An untimed sample leaves its time slot as it was: zero after Empty, or a time set through
    // SetTimeAt.
    if (timed) {
        std::int64_t offset = nowMs - recordStart_;
        // A recording that runs past midnight keeps counting up.
        if (offset < 0) offset += kDayMs;
        // Offsets beyond the 32-bit range are capped at INT32_MAX.
        times_[count_] = static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, INT32_MAX));
    }
    ++count_;
}

double CGauge::ShownValue() const {
    if ((state_ == EGaugeState::Play || state_ == EGaugeState::Paused) && count_ > 0 && HasBuffers()) {
        // The position is clamped to the stored samples, so a position set past the end shows the
        // last one.
        return values_[std::clamp(position_, 0, count_ - 1)];
    }
    return live_;
}

void CGauge::FrameDrawn() {
    const double shown = ShownValue();
    highest_ = std::max(highest_, shown);
    lowest_ = std::min(lowest_, shown);
    // Paused and Stopped hold the position. Every other state, including Record, advances it and
    // wraps it to 0 at count_.
    if (state_ == EGaugeState::Paused || state_ == EGaugeState::Stopped) return;
    ++position_;
    if (position_ >= count_) position_ = 0;
}

void CGauge::StepBack() {
    if (state_ != EGaugeState::Paused || count_ <= 0) return;
    // Stepping wraps around: back from 0 goes to the last sample.
    position_ = position_ <= 0 ? count_ - 1 : position_ - 1;
}

void CGauge::StepForward() {
    if (state_ != EGaugeState::Paused || count_ <= 0) return;
    position_ = position_ >= count_ - 1 ? 0 : position_ + 1;
}

// Clears the samples and extremes but not the state or the position.
void CGauge::Empty() {
    count_ = 0;
    if (values_) {
        std::fill_n(values_.get(), kGaugeBufferSize, 0.0);
        std::fill_n(times_.get(), kGaugeBufferSize, 0);
    }
    ResetMinMax();
}

void CGauge::ResetMinMax() {
    highest_ = look_.minimum;
    lowest_ = look_.maximum;
}

double CGauge::ValueAt(int index) const {
    if (!values_ || index < 0 || index >= kGaugeBufferSize) return 0.0;
    return values_[index];
}

std::int32_t CGauge::TimeAt(int index) const {
    if (!times_ || index < 0 || index >= kGaugeBufferSize) return 0;
    return times_[index];
}

void CGauge::SetTimeAt(int index, std::int32_t time) {
    EnsureBuffers();
    if (index >= 0 && index < kGaugeBufferSize) times_[index] = time;
}

std::int64_t MillisecondsSinceMidnightUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Adding a day before the second modulo keeps the result in 0 to a day minus 1 even for times
    // before the epoch.
    return ((ms % kDayMs) + kDayMs) % kDayMs;
}

}  // namespace vantor::live
