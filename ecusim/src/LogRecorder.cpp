/*
 * Collects the drive state into per-channel raw sample lists while recording, splitting them into
 * laps; Stop encodes every kept lap and saves the lot under a new base name from the file store.
 * Sample does nothing unless Start has run. Values are stored already converted by the writer,
 * each channel at its own rate.
 */
#include "LogRecorder.h"

#include <cmath>

#include "recording/RecordingGenerator.h"
#include "recording/RecordingWriter.h"

namespace ecusim {

namespace {
// The first channels of the standard set: speed, engine speed, throttle, gear, the two accelerations,
// the temperatures and the battery.
constexpr std::size_t kChannels = 9;

// Indices follow the order of the first nine standard channels; any index from 8 up returns the
// battery voltage.
double ValueOf(std::size_t channel, const common::SDriveState& s) {
    switch (channel) {
        case 0:
            return s.speedKmh;
        case 1:
            return s.engineRpm;
        case 2:
            return s.throttlePct;
        case 3:
            return s.gear;
        case 4:
            return s.latAccG;
        case 5:
            return s.lonAccG;
        case 6:
            return s.waterTempC;
        case 7:
            return s.oilTempC;
        default:
            return s.batteryV;
    }
}
}  // namespace

CLogRecorder::CLogRecorder(CLogFileStore& store) : store_(store), channels_(Channels()) {}

std::vector<recording::SChannelDescriptor> CLogRecorder::Channels() {
    std::vector<recording::SChannelDescriptor> channels = recording::CRecordingGenerator::StandardChannels();
    channels.resize(kChannels);
    for (auto& c : channels) c.attribute50 = c.attribute198 = 0;
    return channels;
}

void CLogRecorder::Start(std::int32_t dateTime) {
    recording_ = true;
    dateTime_ = dateTime;
    pendingSeconds_ = 0;
    ticks_ = 0;
    // -1 means no lap has been seen yet, so the first sample never ends a lap.
    lap_ = -1;
    lapTicks_ = 0;
    samples_.assign(channels_.size(), {});
    lapTicksDone_.clear();
    laps_.clear();
}

void CLogRecorder::EndLap() {
    // A lap with no ticks is not kept, so a repeated EndLap, or a Stop right after a lap change,
    // adds nothing.
    if (lapTicks_ <= 0) return;
    laps_.push_back(std::move(samples_));
    lapTicksDone_.push_back(lapTicks_);
    samples_.assign(channels_.size(), {});
    lapTicks_ = 0;
}

void CLogRecorder::Sample(const common::SDriveState& state, double seconds) {
    // `!(seconds > 0)` also rejects NaN, so zero, negative and non-finite durations are ignored.
    if (!recording_ || !(seconds > 0) || !std::isfinite(seconds)) return;
    // A lap change closes the lap only while at most kMaxLaps - 2 laps are kept; after that, later
    // laps run on into the current one. With the lap Stop closes, the total stays within kMaxLaps.
    if (lap_ >= 0 && state.lap != lap_ && static_cast<int>(laps_.size()) + 1 < recording::kMaxLaps) EndLap();
    lap_ = state.lap;
    pendingSeconds_ += seconds;
    // The values hold over the time since the last sample: the model moves on in steps of its own.
    while (pendingSeconds_ >= 0.01 && ticks_ < kMaxTicks) {
        pendingSeconds_ -= 0.01;
        for (std::size_t c = 0; c < channels_.size(); ++c) {
            // A channel at rate r takes a value whenever the lap's tick count is a multiple of
            // kTicksPerSecond / r, counted from the start of the lap.
            if (lapTicks_ % (recording::kTicksPerSecond / channels_[c].rate) == 0)
                samples_[c].push_back(recording::CRecordingWriter::RawFor(channels_[c], ValueOf(c, state)));
        }
        ++lapTicks_;
        ++ticks_;
    }
    // At the two-hour cap the leftover time is dropped, so it does not pile up while later samples
    // are ignored.
    if (ticks_ >= kMaxTicks) pendingSeconds_ = 0;
}

std::optional<std::filesystem::path> CLogRecorder::Stop(std::string* error) {
    if (!recording_) return std::nullopt;
    recording_ = false;
    EndLap();
    // When no lap had a tick, no file is created and error is left untouched.
    if (laps_.empty()) return std::nullopt;
    const auto base = store_.NewRecordingBase();
    if (!base) {
        if (error) *error = "no room for another recording in the log file storage";
        return std::nullopt;
    }
    recording::SHeaderInfo header;
    header.identification = "Box logger ";
    header.dateTime = dateTime_;
    header.event = "Logger";
    header.vehicle = "SIM";
    header.notes = "Recorded by the interface box";
    recording::CRecordingWriter writer(1, header, channels_);
    // The check runs before any encoding, so a rejected setup writes nothing.
    if (!writer.Check(error)) return std::nullopt;
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < laps_.size(); ++i) {
        // Each lap is encoded with its own tick count, and the results are joined in lap order
        // into one data block.
        const std::vector<std::uint8_t> bytes = writer.EncodeLap(lapTicksDone_[i], laps_[i]);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    // The kept laps are released before the save, whatever the save's outcome.
    laps_.clear();
    lapTicksDone_.clear();
    if (!writer.Save(*base, data, error)) return std::nullopt;
    return base;
}

}  // namespace ecusim
