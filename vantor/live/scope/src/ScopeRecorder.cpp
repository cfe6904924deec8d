/*
 * Holds the scope's recorded data and playback state: a ring of frames, each with a timestamp and
 * one value per channel, plus per-channel names, ranges and colours. Scripts write into the
 * current frame with Append, and AdvanceFrame moves to the next frame while recording or
 * replaying. PlotUpdate folds each frame into running minimum and maximum values and, once enough
 * clock time has passed, turns them into pixel columns for the view. Record, Stop, Pause, Play,
 * Rewind, Forward and SeekTo switch states and move the position, and visible changes go through
 * GridChanged, which bumps a revision and calls the grid listener.
 */
#include "vantor/live/scope/ScopeRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace vantor::live {

namespace {

// Milliseconds of the steady clock, the default time source.
std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Frame times are stored as 32-bit milliseconds since recording began, clamped to 0..UINT32_MAX.
std::uint32_t ClampToU32(std::int64_t ms) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// values_ holds kScopeChannels entries per ring slot and starts with kNoValue everywhere; times_
// has one entry per ring slot.
CScopeRecorder::CScopeRecorder()
    : clock_(SteadyMs),
      values_(static_cast<std::size_t>(kScopeChannels) * RingSize(), kNoValue),
      times_(static_cast<std::size_t>(RingSize()), 0) {
    // Each channel starts with a colour of its own until the script picks one.
    std::mt19937 random(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (SScopeChannel& c : channels_) {
        // Each component is 0..254; r goes in the low byte, g in the next and b in the third.
        const std::uint32_t r = random() % 255, g = random() % 255, b = random() % 255;
        c.colour = r | (g << 8) | (b << 16);
    }
    lastDraw_ = recordStart_ = Now();
}

void CScopeRecorder::SetClock(Clock clock) {
    // An empty clock falls back to the steady clock; both timing origins restart so elapsed times
    // are measured on the new clock.
    clock_ = clock ? std::move(clock) : Clock(SteadyMs);
    lastDraw_ = recordStart_ = Now();
}

std::int64_t CScopeRecorder::Now() const { return clock_(); }

void CScopeRecorder::GridChanged() {
    ++gridRevision_;
    // The revision is bumped and the listener notified, if one is set.
    if (gridListener_) gridListener_();
}

void CScopeRecorder::Append(double value, int channel) {
    if (!ValidChannel(channel)) return;
    SScopeChannel& c = channels_[static_cast<std::size_t>(channel)];
    // Writes into the frame at the current position; repeated calls for the same frame overwrite.
    values_[Index(channel, position_)] = value;
    c.active = true;
    if (autoRange_ && std::isfinite(value)) {
        // Auto-ranging overshoots by the same distance again: minimum 0 and value -5 give -10,
        // maximum 100 and value 120 give 140. Non-finite values never change the range.
        if (value < c.minimum) c.minimum = value - (c.minimum - value);
        if (value > c.maximum) c.maximum = value + (value - c.maximum);
    }
}

void CScopeRecorder::SetRange(int channel, double minimum, double maximum, int decimals) {
    if (!ValidChannel(channel)) return;
    SScopeChannel& c = channels_[static_cast<std::size_t>(channel)];
    c.minimum = minimum;
    c.maximum = maximum;
    c.decimals = std::clamp(decimals, 0, kMaxScopeDecimals);
    GridChanged();
}

void CScopeRecorder::SetName(int channel, const std::string& name) {
    if (!ValidChannel(channel)) return;
    channels_[static_cast<std::size_t>(channel)].name = name;
    // Counts calls, not distinct channels; NextAxisChannel and PreviousAxisChannel cycle over this
    // count capped at kScopeChannels.
    ++namedCount_;
    GridChanged();
}

void CScopeRecorder::SetColour(int channel, std::uint32_t colour) {
    if (!ValidChannel(channel)) return;
    // The top byte is dropped, keeping 24-bit colours.
    channels_[static_cast<std::size_t>(channel)].colour = colour & 0x00FFFFFFu;
    GridChanged();
}

void CScopeRecorder::SetXUnits(const std::string& text) {
    xUnits_ = text;
    GridChanged();
}

void CScopeRecorder::SetYUnits(const std::string& text) {
    yUnits_ = text;
    GridChanged();
}

void CScopeRecorder::ClearChannelNames() {
    for (SScopeChannel& c : channels_) {
        c.name.clear();
        c.active = false;
    }
    namedCount_ = 0;
    axisChannel_ = 0;
    GridChanged();
}

void CScopeRecorder::NextAxisChannel() {
    const int named = std::min(namedCount_, kScopeChannels);
    // Example: with 3 names, axis 2 wraps to 0; with none it stays 0.
    axisChannel_ = axisChannel_ + 1 >= named ? 0 : axisChannel_ + 1;
    GridChanged();
}

void CScopeRecorder::PreviousAxisChannel() {
    const int named = std::min(namedCount_, kScopeChannels);
    // Example: with 3 names, axis 0 wraps to 2; with none it stays 0.
    axisChannel_ = axisChannel_ - 1 < 0 ? std::max(0, named - 1) : axisChannel_ - 1;
    GridChanged();
}

void CScopeRecorder::SetMsPerPixel(unsigned ms) {
    // At least 1, because PlotUpdate divides by it.
    msPerPixel_ = std::max(1u, ms);
    GridChanged();
}

void CScopeRecorder::SetBackground(std::uint32_t colour) {
    background_ = colour & 0x00FFFFFFu;
    GridChanged();
}

void CScopeRecorder::SetGridColour(std::uint32_t colour) {
    gridColour_ = colour & 0x00FFFFFFu;
    GridChanged();
}

void CScopeRecorder::ClickAt(int x) {
    if (!IsPaused(state_)) return;
    // Only while paused; clicks at or beyond the plot's horizontal edges clear the cursor to -1.
    cursorX_ = (x <= 0 || x >= Layout().plotRight) ? -1 : x;
    GridChanged();
}

void CScopeRecorder::SetClientSize(int width, int height) {
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    GridChanged();
}

SScopeLayout CScopeRecorder::Layout() const {
    // The axis channel's range and decimals decide the left margin.
    return ComputeLayout(clientWidth_, clientHeight_, channels_[static_cast<std::size_t>(axisChannel_)]);
}

void CScopeRecorder::ClearFrame(int frame) {
    for (int c = 0; c < kScopeChannels; ++c) values_[Index(c, frame)] = kNoValue;
}

void CScopeRecorder::ResetRunning() {
    // An empty running range is marked by a minimum above the maximum, which PlotUpdate reads as
    // no data for the column.
    for (SScopeChannel& c : channels_) {
        c.runningMin = DBL_MAX;
        c.runningMax = -DBL_MAX;
    }
}

void CScopeRecorder::ForgetLastPlotted() {
    for (SScopeChannel& c : channels_) c.lastPlotted = kNoValue;
}

void CScopeRecorder::AdvanceFrame() {
    switch (state_) {
        case EScopeState::Recording: {
            ++position_;
            // The position runs up to kScopeFrames and then stays there while the head moves, so
            // the oldest frame is dropped as each new one arrives.
            if (position_ > kScopeFrames) {
                // The ring is full: the oldest frame makes room for the new one.
                head_ = (head_ + 1) % RingSize();
                position_ = kScopeFrames;
            }
            // While recording, the count always equals the position.
            count_ = position_;
            // The new frame starts empty and is stamped with the milliseconds since Record.
            ClearFrame(position_);
            times_[Slot(position_)] = ClampToU32(Now() - recordStart_);
            break;
        }
        case EScopeState::Replaying:
            // Replay wraps to the first frame: count 5 and position 4 give 0.
            position_ = count_ > 0 ? (position_ + 1) % count_ : 0;
            break;
        default:
            break;
    }
}

SLiveStep CScopeRecorder::PlotUpdate() {
    SLiveStep step;
    // During replay, a position at or beyond count has no frame to fold in.
    const bool hasFrame = state_ != EScopeState::Replaying || position_ < count_;
    for (int c = 0; c < kScopeChannels && hasFrame; ++c) {
        const double v = values_[Index(c, position_)];
        // A frame with no value for a channel leaves its running range unchanged.
        if (v == kNoValue || std::isnan(v)) continue;
        SScopeChannel& ch = channels_[static_cast<std::size_t>(c)];
        ch.runningMin = std::min(ch.runningMin, v);
        ch.runningMax = std::max(ch.runningMax, v);
    }
    const std::int64_t now = Now();
    const std::int64_t elapsed = now - lastDraw_;
    // Too soon for a new column: the running ranges keep collecting over several frames, and the
    // step has shift 0.
    if (elapsed < static_cast<std::int64_t>(msPerPixel_)) return step;
    const SScopeLayout layout = Layout();
    // Example: msPerPixel 10 and 35 ms elapsed give shift 3; lastDraw moves on by 30 ms and 5 ms
    // carry over.
    const std::int64_t shift = elapsed / msPerPixel_;
    step.shift = static_cast<int>(std::min<std::int64_t>(shift, layout.clientWidth + 1));
    // The scroll test uses the uncapped shift; a jump of half the plot width or more is not a
    // scroll, and its segments draw without joins.
    step.scroll = shift < layout.PlotWidth() / 2;
    for (int c = 0; c < kScopeChannels; ++c) {
        SScopeChannel& ch = channels_[static_cast<std::size_t>(c)];
        if (!ch.active) continue;
        if (ch.runningMin > ch.runningMax) {
            // Nothing arrived for this column: nothing is drawn and the line breaks here.
            ch.lastPlotted = kNoValue;
            continue;
        }
        const double scale = ChannelScale(ch, layout);
        const double mid = (ch.runningMin + ch.runningMax) / 2.0;
        SLiveSegment s;
        s.channel = c;
        // Each column draws the min-to-max span of the channel's values seen since the last
        // column, with its midpoint.
        s.midY = ValueToY(mid, ch, scale, layout);
        s.minY = ValueToY(ch.runningMin, ch, scale, layout);
        s.maxY = ValueToY(ch.runningMax, ch, scale, layout);
        // The join runs from the previous column's midpoint only when scrolling and when that
        // column drew something.
        if (step.scroll && ch.lastPlotted != kNoValue) {
            s.join = true;
            s.joinFromY = ValueToY(ch.lastPlotted, ch, scale, layout);
        }
        ch.lastPlotted = mid;
        step.segments.push_back(s);
    }
    // Cleared so the next column starts collecting afresh.
    ResetRunning();
    // Whole pixels only: the remainder stays for the next column, so the time axis does not drift.
    lastDraw_ += shift * msPerPixel_;
    return step;
}

bool CScopeRecorder::Record() {
    if (state_ == EScopeState::Recording) return false;
    // Starting to record discards earlier frames; frame 0 begins empty at time 0.
    head_ = 0;
    position_ = 0;
    count_ = 0;
    cursorX_ = -1;
    state_ = EScopeState::Recording;
    recordStart_ = lastDraw_ = Now();
    ClearFrame(0);
    ForgetLastPlotted();
    ResetRunning();
    times_[Slot(0)] = 0;
    GridChanged();
    return true;
}

void CScopeRecorder::Stop() {
    // The recorded frames stay (Play replays them, Save writes them); only the position goes back.
    position_ = 0;
    lastDraw_ = Now();
    cursorX_ = -1;
    state_ = EScopeState::Stopped;
    ForgetLastPlotted();
    ResetRunning();
    GridChanged();
}

void CScopeRecorder::Pause() {
    switch (state_) {
        case EScopeState::Replaying:
            state_ = EScopeState::PlaybackPaused;
            break;
        case EScopeState::Recording:
            state_ = EScopeState::RecordingPaused;
            break;
        case EScopeState::PlaybackPaused:
        // Resuming from either paused state.
        case EScopeState::RecordingPaused: {
            state_ = state_ == EScopeState::PlaybackPaused ? EScopeState::Replaying : EScopeState::Recording;
            std::int64_t stepBack = 0;
            // lastDraw is set back by the gap between this frame and the previous one, so that gap
            // counts toward the first column after resuming: frames at 100 and 120 ms put it 20 ms
            // back.
            if (position_ > 0) stepBack = static_cast<std::int64_t>(Time(position_)) - Time(position_ - 1);
            lastDraw_ = Now() - std::max<std::int64_t>(0, stepBack);
            ResetRunning();
            cursorX_ = -1;
            break;
        }
        default:
            return;
    }
    GridChanged();
}

bool CScopeRecorder::Play() {
    // Only an ongoing replay returns false; with no frames and not paused, the state stays as it
    // is but true is still returned.
    if (state_ == EScopeState::Replaying) return false;
    cursorX_ = -1;
    lastDraw_ = Now();
    if (state_ == EScopeState::PlaybackPaused) {
        state_ = EScopeState::Replaying;
    } else if (count_ != 0) {
        // Replay restarts from frame 0 after recording or when the position is at or past the end;
        // otherwise it starts from the current position.
        if (state_ == EScopeState::Recording || state_ == EScopeState::RecordingPaused || position_ >= count_)
            position_ = 0;
        ForgetLastPlotted();
        ResetRunning();
        state_ = EScopeState::Replaying;
    }
    GridChanged();
    return true;
}

bool CScopeRecorder::Rewind() {
    if (state_ != EScopeState::PlaybackPaused) return false;
    // Steps back 10 frames, not below 0.
    position_ = std::max(0, position_ - 10);
    lastDraw_ = Now();
    GridChanged();
    return true;
}

bool CScopeRecorder::Forward() {
    if (state_ != EScopeState::PlaybackPaused) return false;
    // Steps forward 10 frames, wrapping to 0 when that would land within the last 10: count 100
    // with position 70 gives 80, with position 85 gives 0.
    position_ = position_ + 10 < count_ - 10 ? position_ + 10 : 0;
    lastDraw_ = Now();
    GridChanged();
    return true;
}

bool CScopeRecorder::SeekTo(int position) {
    if (state_ != EScopeState::PlaybackPaused || count_ == 0) return false;
    // Clamped to 0..count, so the slider's end maps to count.
    position_ = std::clamp(position, 0, count_);
    GridChanged();
    return true;
}

void CScopeRecorder::ReplaceFrames(const std::vector<std::uint32_t>& times, const std::vector<int>& channels,
                                   const std::vector<double>& values) {
    // Times beyond kScopeFrames are cut off.
    const int frames = static_cast<int>(std::min<std::size_t>(times.size(), kScopeFrames));
    std::vector<bool> loaded(kScopeChannels, false);
    for (int c : channels)
        if (ValidChannel(c)) loaded[static_cast<std::size_t>(c)] = true;
    head_ = 0;
    // All old values are cleared, including those of channels the file did not list.
    std::fill(values_.begin(), values_.end(), kNoValue);
    for (int f = 0; f < frames; ++f) {
        times_[Slot(f)] = times[static_cast<std::size_t>(f)];
        for (std::size_t k = 0; k < channels.size(); ++k) {
            // values is frame-major: with 2 channels, frame 1's first value is at 1*2+0 = 2. A
            // channel number out of range keeps its column slot but is skipped.
            const std::size_t at = static_cast<std::size_t>(f) * channels.size() + k;
            if (ValidChannel(channels[k]) && at < values.size()) values_[Index(channels[k], f)] = values[at];
        }
    }
    // Only loaded channels stay active, so only they are drawn and saved again.
    for (int c = 0; c < kScopeChannels; ++c)
        channels_[static_cast<std::size_t>(c)].active = loaded[static_cast<std::size_t>(c)];
    count_ = frames;
    position_ = 0;
    cursorX_ = -1;
    ForgetLastPlotted();
    ResetRunning();
    // A replay with nothing to show becomes Stopped; other states are kept.
    if (frames == 0 && state_ == EScopeState::Replaying) state_ = EScopeState::Stopped;
    GridChanged();
}

}  // namespace vantor::live
