/*
 * Loads one lap's channel from a data file. A plain name is read from the recording, and a name
 * starting with '@' or '#' is evaluated by the formula sandbox as a stored function or an inline
 * formula. The result can also receive a per-tick distance track. BeginLoad resets the per-load
 * state (cached distances, the once-only speed warning, the store problem) and opens the function
 * and constant stores; Load and Distance call it themselves if it has not run. Distances are
 * cached by recording base path and lap id until BeginLoad clears them. CRecordingSource feeds the
 * sandbox the lap's recorded channels on demand.
 */
#include "kestomir/model/LapChannelLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/UserInteraction.h"
#include "kestomir/math/SandBox.h"

namespace kestomir::model {

using recording::CDataFile;
using recording::CLapData;

namespace {

// Recorded channels of one lap for the formula evaluator, each loaded once per evaluation.
class CRecordingSource final : public math::IChannelSource {
  public:
    CRecordingSource(CDataFile& file, int lapId, std::size_t length)
        : file_(file), lapId_(lapId), length_(length) {}
    std::size_t LapLength() const override { return length_; }
    // The cache is keyed by the name as asked, so the same channel reached once by ID and once by
    // long name is loaded twice. A name matching neither is not cached and is looked up again on
    // every call.
    std::optional<std::span<const float>> Channel(const std::string& name) override {
        auto it = loaded_.find(name);
        if (it == loaded_.end()) {
            // By long name first; a name no long name matches may be a channel's ID.
            std::unique_ptr<CLapData> lap = file_.LoadLapChannelByName(lapId_, name);
            if (!lap) {
                const int index = file_.GetChannelIndexById(name);
                if (index >= 0) lap = file_.LoadLapChannelByIndex(lapId_, index);
            }
            if (!lap) return std::nullopt;
            it = loaded_.emplace(name, std::move(lap)).first;
        }
        const CLapData& lap = *it->second;
        return std::span<const float>(lap.values.data(), lap.Count());
    }

  private:
    CDataFile& file_;
    int lapId_;
    // The lap length reported to the evaluator: the empty lap's count for a formula, the lap
    // table's ticks for a distance.
    std::size_t length_;
    // The spans handed out point into these entries, so they stay valid only while this source
    // lives.
    std::map<std::string, std::unique_ptr<CLapData>> loaded_;
};

// Gives 0 for a lap id missing from the lap table, and clamps a negative tick count to 0.
std::size_t LapTicks(const CDataFile& file, int lapId) {
    const int index = file.FindLapIndex(lapId);
    if (index < 0) return 0;
    return static_cast<std::size_t>(std::max(file.Laps()[static_cast<std::size_t>(index)].ticks, 0));
}

}  // namespace

math::SSpaceOptions SpaceOptionsOf(const SKestomirSettings& settings) {
    math::SSpaceOptions options;
    // A non-zero setting means on.
    options.smoothEnabled = settings.smoothEnabled != 0;
    // A window longer than any lap smooths nothing more; the bound keeps the number an int.
    options.smoothRate = static_cast<int>(std::min<std::uint32_t>(settings.smoothRate, 1000000));
    options.cutterEnabled = settings.cutterEnabled != 0;
    options.cutterDelta = static_cast<double>(settings.cutterDelta);
    return options;
}

CLapChannelLoader::CLapChannelLoader() = default;

CLapChannelLoader::CLapChannelLoader(std::filesystem::path configFolder, const SKestomirSettings* settings)
    : folder_(std::move(configFolder)), settings_(settings) {}

// Opening stops at the first store that fails, so when the function store fails the constant store
// is not opened. The error is kept and shown at the first formula load, not here.
void CLapChannelLoader::BeginLoad() {
    begun_ = true;
    speedReported_ = false;
    distances_.clear();
    storeProblem_.clear();
    if (!folder_) return;
    std::string error;
    if (!functions_.Open(*folder_, &error) || !constants_.Open(*folder_, &error)) storeProblem_ = error;
}

// Uses its own store rather than functions_, so the list reflects the folder now whether or not
// BeginLoad ran. An unset folder or a store that will not open gives an empty list.
std::vector<std::string> CLapChannelLoader::StoredFunctionNames() const {
    std::vector<std::string> names;
    if (!folder_) return names;
    math::CMathFunctionStore store;
    if (!store.Open(*folder_)) return names;
    for (const math::SMathFunction& f : store.List()) names.push_back(f.name);
    return names;
}

// The message is always kept in lastError_; a dialog appears only when ui is given.
void CLapChannelLoader::Report(const std::string& message, common::IUserInteraction* ui) {
    lastError_ = message;
    if (ui) ui->Message(message, "Error", common::EButtons::Ok, common::EIcon::Error);
}

std::unique_ptr<CLapData> CLapChannelLoader::Load(CDataFile& file, int lapId, const std::string& name,
                                                  EDistance distance, common::IUserInteraction* ui) {
    if (!begun_) BeginLoad();
    lastError_.clear();
    std::unique_ptr<CLapData> lap;
    // The first character picks the source: '@' is a stored function, '#' an inline formula,
    // anything else a recorded long name. An empty name returns nullptr with lastError_ left
    // empty.
    if (!name.empty() && (name.front() == '@' || name.front() == '#')) {
        lap = LoadMath(file, lapId, name, ui);
    } else if (!name.empty()) {
        lap = file.LoadLapChannelByName(lapId, name);
        if (!lap) lastError_ = file.LastError();
    }
    if (!lap) return nullptr;
    // Passing the loaded channel lets Distance reuse it when it is the speed channel itself. A
    // distance failure does not fail the load: the channel comes back without distances.
    if (distance != EDistance::None) Distance(file, *lap, distance == EDistance::Reported, ui, lap.get());
    return lap;
}

std::unique_ptr<CLapData> CLapChannelLoader::LoadMath(CDataFile& file, int lapId, const std::string& name,
                                                      common::IUserInteraction* ui) {
    if (!storeProblem_.empty()) {
        // Reported once per load; the load goes on with what could be read.
        Report(storeProblem_, ui);
        storeProblem_.clear();
    }
    // The empty lap fixes the length that the formula result is fitted to below.
    std::unique_ptr<CLapData> lap = file.CreateEmptyLapData(lapId);
    if (!lap) {
        Report(file.LastError().empty() ? "Unable to create the lap channel " + name : file.LastError(), ui);
        return nullptr;
    }
    const std::size_t n = lap->Count();
    CRecordingSource source(file, lapId, n);
    const math::CMathNames names(functions_, constants_);
    math::CSandBox box(names, source);
    const bool stored = name.front() == '@';
    std::optional<math::SMathChannel> channel =
        stored ? box.LoadFunction(name.substr(1)) : box.LoadInline(name.substr(1));
    if (!channel) {
        Report(box.Error(), ui);
        return nullptr;
    }
    lap->values = std::move(channel->values);
    // For example, a 500-value lap given 480 results gets 20 NaN at its end, while 520 results are
    // cut to 500.
    lap->values.resize(n, std::numeric_limits<float>::quiet_NaN());
    lap->SetKey(channel->key);
    lap->step = 1;
    recording::SChannelDescriptor& d = lap->descriptor;
    d.id = lap->key;
    d.tableId = lap->key;
    d.longName = name;
    d.unit = channel->unit;
    d.decimals = channel->decimals;
    d.rate = 100;
    d.tableRate = 100;
    if (stored) {
        // A stored function's range is the one its record declares.
        lap->minimum = static_cast<float>(channel->minimum);
        lap->maximum = static_cast<float>(channel->maximum);
    } else {
        // An inline formula's range is that of its finite values; none leaves it "not computed".
        for (float v : lap->values) {
            if (std::isnan(v)) continue;
            // For example, values {NaN, 3, -1} give minimum -1 and maximum 3.
            if (lap->minimum == CLapData::kMinimumNotComputed || v < lap->minimum) lap->minimum = v;
            if (lap->maximum == CLapData::kMaximumNotComputed || v > lap->maximum) lap->maximum = v;
        }
    }
    // An all-NaN formula leaves the descriptor's min and max as the empty lap had them.
    if (lap->minimum != CLapData::kMinimumNotComputed) d.min = lap->minimum;
    if (lap->maximum != CLapData::kMaximumNotComputed) d.max = lap->maximum;
    return lap;
}

// Used for a lap loaded elsewhere; with no loaded channel to reuse, the raw speed channel is read
// from the file when it is needed.
bool CLapChannelLoader::BuildDistance(CDataFile& file, CLapData& lap, bool report,
                                      common::IUserInteraction* ui) {
    return Distance(file, lap, report, ui, nullptr);
}

bool CLapChannelLoader::Distance(CDataFile& file, CLapData& lap, bool report, common::IUserInteraction* ui,
                                 const CLapData* loaded) {
    if (!begun_) BeginLoad();
    // Keyed by recording and lap, not channel, so every channel of a lap shares one distance. A
    // failed build is cached too, so its error is given once per lap per load.
    const auto key = std::make_pair(file.BasePath(), lap.lapId);
    auto it = distances_.find(key);
    if (it == distances_.end()) {
        std::optional<math::SDistance> built;
        const auto fail = [&](const std::string& message) {
            if (report)
                Report(message, ui);
            else
                lastError_ = message;
        };
        // Searched first, so with no speed channel even a SpeedForSpace function is not tried.
        const int speedIndex = file.FindSpeedChannel(Settings().speedAliases);
        const std::size_t n = LapTicks(file, lap.lapId);
        if (speedIndex < 0) {
            // Once per load, however many channels and laps it holds.
            if (!speedReported_) fail(kNoSpeedChannel);
            speedReported_ = true;
        } else if (functions_.Find(math::kSpeedFunctionName)) {
            CRecordingSource source(file, lap.lapId, n);
            const math::CMathNames names(functions_, constants_);
            math::CSandBox box(names, source);
            std::optional<math::SMathChannel> speed = box.LoadFunction(math::kSpeedFunctionName);
            if (speed)
                built = math::BuildDistance(std::move(speed->values), SpaceOptionsOf(Settings()), n);
            else
                fail(box.Error());
        } else {
            // Without a SpeedForSpace function the speed channel the search found is integrated; when it
            // is the channel just loaded, it is not read twice.
            const recording::SChannelDescriptor& wanted = file.Channel(speedIndex);
            // Same lap, same channel id and same chunk offset count as the same recorded channel.
            const bool isSpeed = loaded != nullptr && loaded->lapId == lap.lapId &&
                                 loaded->descriptor.id == wanted.id &&
                                 loaded->descriptor.chunkOffset == wanted.chunkOffset;
            const std::unique_ptr<CLapData> read =
                isSpeed ? nullptr : file.LoadLapChannelByIndex(lap.lapId, speedIndex);
            const CLapData* speed = isSpeed ? loaded : read.get();
            if (speed) {
                const math::SSpaceOptions options = SpaceOptionsOf(Settings());
                const std::span<const float> values(speed->values.data(), speed->Count());
                // The values are copied only when the cutter or the smoothing changes them.
                built =
                    options.cutterEnabled || options.smoothEnabled
                        ? math::BuildDistance(std::vector<float>(values.begin(), values.end()), options, n)
                        : math::IntegrateDistance(values, n);
            } else {
                fail(file.LastError());
            }
        }
        it = distances_.emplace(key, std::move(built)).first;
    }
    if (!it->second) return false;
    const math::SDistance& d = *it->second;
    const std::size_t count = lap.Count();
    // The distances are fitted to this channel's count. For example, 1000 values for a 990-value
    // channel are cut to 990; for a 1010-value channel the last 10 repeat the final value, or 0 if
    // there is none.
    lap.distance.assign(d.metres.begin(),
                        d.metres.begin() + static_cast<std::ptrdiff_t>(std::min(count, d.metres.size())));
    lap.distance.resize(count, lap.distance.empty() ? std::uint16_t{0} : lap.distance.back());
    lap.lapDistance = d.lapDistance;
    return true;
}

}  // namespace kestomir::model
