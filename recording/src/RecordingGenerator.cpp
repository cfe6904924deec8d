/*
 * Produces a synthetic recording from a seeded driving model. A fixed channel list, optionally cut
 * down or extended with wheel-speed and auxiliary channels, is sampled at each channel's rate tick
 * by tick and encoded lap by lap. The laps stream into a .dtd data file through an atomic file
 * that is committed only after the last lap. The header bytes CRecordingWriter builds then go to a
 * .dtt file. A run ends after the requested number of laps or, when hours are given, once that
 * much model time has passed.
 */
#include "recording/RecordingGenerator.h"

#include <cmath>
#include <cstdio>

#include "common/AtomicFile.h"
#include "common/DrivingModel.h"
#include "common/SafeFile.h"
#include "recording/RecordingWriter.h"

namespace recording {
namespace {

// What a channel measures. While generating, the attribute at 50 carries it and the attribute at 198 the
// wheel or sensor number, so values come without looking names up per sample; both are cleared in the file.
enum ESource : std::int32_t {
    kSpeed = 1,
    kRpm,
    kThrottle,
    kGear,
    kLatG,
    kLonG,
    kWater,
    kOil,
    kBattery,
    kLambda,
    kManifold,
    kIgnition,
    kInjection,
    kLatLow,
    kLatHigh,
    kLonLow,
    kLonHigh,
    kCourse,
    kQuality,
    kSatellites,
    kWheelSpeed,
    kAux
};

// tableId keeps at most the first six characters of id; for example, "GPSSAT" stays whole. lower
// and upper are set equal to min and max.
SChannelDescriptor MakeChannel(const char* id, const char* longName, const char* unit, int rate, int decimals,
                               float gain, bool isSigned, float min, float max, ESource source) {
    SChannelDescriptor c;
    c.id = id;
    c.tableId = std::string(id).substr(0, 6);
    c.longName = longName;
    c.unit = unit;
    c.rate = rate;
    c.tableRate = rate;
    c.decimals = decimals;
    c.gain = gain;
    c.signedByte = isSigned ? 1 : 0;
    c.min = c.lower = min;
    c.max = c.upper = max;
    c.attribute50 = source;
    // sample size and decimals, as loggers write them
    c.tableAttributes = {0, 0, 2, static_cast<std::uint8_t>(decimals)};
    return c;
}

// Rates the auxiliary channels take in turn, chosen by aux number modulo 7.
constexpr int kRateCycle[] = {1, 2, 5, 10, 20, 50, 100};

// Returns the value for one sample, chosen by the source held in attribute 50;
// CRecordingWriter::RawFor then turns it into the stored raw value.
double ValueOf(const SChannelDescriptor& c, const common::SDriveState& s, float lat, float lon) {
    switch (c.attribute50) {
        case kSpeed:
            return s.speedKmh;
        case kRpm:
            return s.engineRpm;
        case kThrottle:
            return s.throttlePct;
        case kGear:
            return s.gear;
        case kLatG:
            return s.latAccG;
        case kLonG:
            return s.lonAccG;
        case kWater:
            return s.waterTempC;
        case kOil:
            return s.oilTempC;
        case kBattery:
            return s.batteryV;
        case kLambda:
            return s.lambda;
        case kManifold:
            return s.manifoldKPa * 10.0;  // mBar
        case kIgnition:
            return s.ignitionDeg;
        case kInjection:
            return s.injectionUs;
        case kLatLow:
            // A position is carried as two channels, the low and high halves FloatHalves splits
            // from the float.
            return CRecordingWriter::FloatHalves(lat).first;
        case kLatHigh:
            return CRecordingWriter::FloatHalves(lat).second;
        case kLonLow:
            return CRecordingWriter::FloatHalves(lon).first;
        case kLonHigh:
            return CRecordingWriter::FloatHalves(lon).second;
        case kCourse:
            return s.courseDeg;
        case kQuality:
            return s.gpsQuality;
        case kSatellites:
            return s.satellites;
        case kWheelSpeed: {
            // Wheels on the outside of a corner turn faster; driven rears slip a little under power.
            const int wheel = static_cast<int>(c.attribute198);
            const double side = (wheel % 2 == 0) ? -1.0 : 1.0;
            const double slip = wheel >= 2 ? 1.0 + 0.02 * s.throttlePct / 100.0 : 1.0;
            return s.speedKmh * (1.0 + side * 0.8 * s.curvature) * slip;
        }
        default: {
            // A slow sine whose frequency and phase shift with the number k, plus a throttle term.
            // For example, k 1 at time 0 with no throttle gives 50 + 30·sin 1 ≈ 75.2.
            const double k = c.attribute198;
            return 50.0 + 30.0 * std::sin(s.timeS * (0.05 + 0.01 * k) + k) + 0.15 * s.throttlePct;
        }
    }
}

}  // namespace

CRecordingGenerator::CRecordingGenerator(SGeneratorOptions options) : options_(options) {}

std::vector<SChannelDescriptor> CRecordingGenerator::StandardChannels() {
    return {
        MakeChannel("SPEED", "Speed", "Km/h", 50, 1, 0.1f, false, 0, 300, kSpeed),
        MakeChannel("RPM", "Engine Speed", "Rpm.", 100, 0, 1, false, 0, 10000, kRpm),
        MakeChannel("TPS", "Throttle", "%", 20, 1, 0.1f, false, 0, 100, kThrottle),
        MakeChannel("GEAR", "Gear", "*", 10, 0, 1, false, 0, 6, kGear),
        MakeChannel("LATG", "Lateral G", "G", 50, 2, 0.001f, true, -2, 2, kLatG),
        MakeChannel("LONG", "Longitudinal G", "G", 50, 2, 0.001f, true, -2, 2, kLonG),
        MakeChannel("WATER", "Water Temp", "C.", 1, 1, 0.1f, false, 0, 120, kWater),
        MakeChannel("OIL", "Oil Temp", "C.", 1, 1, 0.1f, false, 0, 150, kOil),
        MakeChannel("BATT", "Battery", "Volts", 5, 2, 0.01f, false, 10, 16, kBattery),
        MakeChannel("LAMBDA", "Lambda", "*", 20, 3, 0.001f, false, 0.6f, 1.4f, kLambda),
        MakeChannel("MAP", "Manifold Pressure", "mBar", 50, 0, 1, false, 0, 1100, kManifold),
        MakeChannel("IGN", "Ignition Advance", "Deg.", 20, 1, 0.1f, true, -10, 50, kIgnition),
        MakeChannel("INJ", "Injection Time", "uSec.", 20, 0, 1, false, 0, 15000, kInjection),
        MakeChannel("LATLO", "GPS Latitude 1", "*", 10, 0, 1, false, 0, 65535, kLatLow),
        MakeChannel("LATHI", "GPS Latitude 2", "*", 10, 0, 1, false, 0, 65535, kLatHigh),
        MakeChannel("LONLO", "GPS Longitude 1", "*", 10, 0, 1, false, 0, 65535, kLonLow),
        MakeChannel("LONHI", "GPS Longitude 2", "*", 10, 0, 1, false, 0, 65535, kLonHigh),
        MakeChannel("COURSE", "GPS course", "Deg.", 10, 1, 0.1f, false, 0, 360, kCourse),
        MakeChannel("GPSQ", "GPS Quality", "*", 10, 0, 1, false, 0, 5, kQuality),
        MakeChannel("GPSSAT", "GPS Number of satellites", "*", 2, 0, 1, false, 0, 16, kSatellites),
    };
}

// Zero or fewer wanted gives the 20 standard channels, and fewer than 20 gives the first N of
// them. Otherwise the four wheel speeds and then AUX01, AUX02 and so on are appended; for example,
// 26 wanted gives 20 standard, 4 wheels, AUX01 and AUX02.
std::vector<SChannelDescriptor> CRecordingGenerator::Channels() const {
    std::vector<SChannelDescriptor> channels = StandardChannels();
    const int wanted = options_.channels;
    if (wanted <= 0) return channels;
    if (wanted < static_cast<int>(channels.size())) {
        channels.resize(static_cast<std::size_t>(wanted));
        return channels;
    }
    static const char* const kWheels[][2] = {{"WSFL", "Wheel Speed FL"},
                                             {"WSFR", "Wheel Speed FR"},
                                             {"WSRL", "Wheel Speed RL"},
                                             {"WSRR", "Wheel Speed RR"}};
    for (int i = 0; static_cast<int>(channels.size()) < wanted; ++i) {
        if (i < 4) {
            SChannelDescriptor c =
                MakeChannel(kWheels[i][0], kWheels[i][1], "Km/h", 50, 1, 0.1f, false, 0, 300, kWheelSpeed);
            c.attribute198 = static_cast<std::int16_t>(i);
            channels.push_back(c);
        } else {
            // For example, i 4 gives AUX01 with rate kRateCycle[1] = 2.
            const int n = i - 3;
            char id[16], name[32];
            std::snprintf(id, sizeof id, "AUX%02d", n);
            std::snprintf(name, sizeof name, "Aux Sensor %d", n);
            SChannelDescriptor c =
                MakeChannel(id, name, "*", kRateCycle[n % 7], 1, 0.1f, false, 0, 100, kAux);
            c.attribute198 = static_cast<std::int16_t>(n);
            channels.push_back(c);
        }
    }
    return channels;
}

// The seed modulo 1000 picks how many whole days are added to the base time, so equal seeds give
// equal headers.
SHeaderInfo CRecordingGenerator::Header() const {
    SHeaderInfo h;
    h.identification = "Kestomir example ";
    h.dateTime = 1781426400 + static_cast<std::int32_t>(options_.seed % 1000) * 86400;  // a June 2026 morning
    h.event = "Test Day";
    h.trackName = "NFIELD";
    h.vehicle = "K01";
    h.driver = "A. Driver";
    h.place = "Northfield Circuit";
    h.notes = "Driving model, seed " + std::to_string(options_.seed);
    return h;
}

// Any failure returns false with error set, before the data file is committed.
bool CRecordingGenerator::Generate(const std::filesystem::path& basePath, std::string* error) const {
    const auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    // The lap count is checked only when no hours are given, because otherwise the hours decide
    // when the run ends.
    if (options_.hours <= 0 && (options_.laps < 1 || options_.laps > kMaxLaps))
        return fail("The number of laps must be between 1 and " + std::to_string(kMaxLaps));
    if (options_.hours > 100) return fail("At most 100 hours can be generated");
    const std::vector<SChannelDescriptor> channels = Channels();
    std::vector<SChannelDescriptor> stored = channels;
    // The writer gets copies with both working attributes cleared, while sampling keeps the
    // originals in channels.
    for (SChannelDescriptor& c : stored) c.attribute50 = c.attribute198 = 0;
    CRecordingWriter writer(options_.versionCode, Header(), stored);
    // Checking comes before any file is opened, so bad settings create no data file.
    if (!writer.Check(error)) return false;

    std::filesystem::path dataPath = basePath, headerPath = basePath;
    dataPath += ".dtd";
    headerPath += ".dtt";
    common::CAtomicFile data;
    if (!data.Open(dataPath, error)) return false;

    common::CDrivingModel model(options_.seed);
    const std::int64_t totalTicks =
        options_.hours > 0 ? static_cast<std::int64_t>(options_.hours * 360000.0) : -1;
    std::int64_t tick = 0;
    std::vector<std::vector<std::uint16_t>> samples(channels.size());
    std::int32_t lapTicks = 0;
    // Encodes the lap, then clears the samples and the tick count before the write, so the next
    // lap starts empty.
    const auto endLap = [&]() {
        const std::vector<std::uint8_t> bytes = writer.EncodeLap(lapTicks, samples);
        for (auto& s : samples) s.clear();
        lapTicks = 0;
        return data.Write(bytes.data(), bytes.size());
    };
    while (true) {
        const common::SDriveState& s = model.State();
        const float lat = static_cast<float>(s.latitudeDeg), lon = static_cast<float>(s.longitudeDeg);
        // The tick count restarts at each lap, so every lap opens with one sample of every
        // channel.
        for (std::size_t c = 0; c < channels.size(); ++c)
            if (lapTicks % (kTicksPerSecond / channels[c].rate) == 0)
                samples[c].push_back(
                    CRecordingWriter::RawFor(channels[c], ValueOf(channels[c], s, lat, lon)));
        // s refers to the model's live state, which Step changes, so the lap number has to be
        // saved first.
        const int lapBefore = s.lap;
        model.Step(1.0 / kTicksPerSecond);
        ++lapTicks;
        ++tick;
        const bool lapDone = model.State().lap != lapBefore;
        const bool timeUp = totalTicks >= 0 && tick >= totalTicks;
        if (lapDone || timeUp) {
            // Checked before the lap is written, so a run needing more than kMaxLaps laps fails
            // instead of being cut short.
            if (static_cast<int>(writer.Laps().size()) >= kMaxLaps)
                return fail("The recording would hold more than " + std::to_string(kMaxLaps) + " laps");
            if (!endLap()) return fail("Cannot write " + dataPath.string());
            // A timed run stops when time is up, even mid-lap; a lap-counted run stops once the
            // writer holds options_.laps laps.
            if (timeUp || (totalTicks < 0 && static_cast<int>(writer.Laps().size()) >= options_.laps)) break;
        }
    }
    if (!data.Commit(error)) return false;
    // The header file is written only after the data file has been committed.
    return common::WriteFileAtomically(headerPath, writer.HeaderFileBytes(), error);
}

}  // namespace recording
