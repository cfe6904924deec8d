// kestomir-cli: recordings from the command line. Tuners script it; tests drive it. Keep the output
// formats stable: other tools parse them.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChartCommand.h"
#include "HistogramCommand.h"
#include "MathCommand.h"
#include "NumbersCommand.h"
#include "TrackCommand.h"
#include "common/Latin1.h"
#include "common/NumericLocale.h"
#include "common/SettingsStore.h"
#include "kestomir/model/KestomirSettings.h"
#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

// Exit statuses shared by every command in this file; the context passed to the other commands
// hands them back through Usage and Failure.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// First part of the help; PrintUsage places the math, numbers and histogram parts between it and
// kUsageTail.
const char* const kUsage =
    "Usage:\n"
    "  kestomir-cli info RECORDING\n"
    "  kestomir-cli values RECORDING --lap ID --channel NAME [--distance] [--config DIR]\n"
    "  kestomir-cli generate OUT.dtt [--laps N] [--layout 0|1] [--hours H] [--channels N] [--seed S]\n"
    "  kestomir-cli math define|delete|list|constant ... [--config DIR]\n"
    "  kestomir-cli track build RECORDING --lap ID --out FILE [--lateral-g NAME] [--config DIR]\n"
    "  kestomir-cli track show FILE\n"
    "  kestomir-cli export RECORDING --lap ID [--channel NAME]... [--separator semicolon|tab|comma|space]\n"
    "                      [--include lap-info,channel-names,time] --out FILE\n"
    "  kestomir-cli stats RECORDING --lap ID --channel NAME [--from X --to Y]\n"
    "  kestomir-cli report RECORDING --lap ID [--channel NAME]... --pdf FILE\n"
    "  kestomir-cli histogram RECORDING --lap ID --channel NAME --range LO,HI --bars N [--config DIR]\n"
    "  kestomir-cli chart RECORDING --lap ID --channel NAME [--channel NAME]... [--distance]\n"
    "                     [--from X --to Y] --png FILE [--size WxH]\n"
    "  kestomir-cli --help\n"
    "\n"
    "RECORDING is a recording's header file NAME.dtt, or its base name NAME (NAME.dtt is read); its data\n"
    "file NAME.dtd lies beside it. Names and texts in recordings are 8-bit (Latin-1): they are printed\n"
    "as UTF-8, and NAME on the command line is taken as UTF-8.\n"
    "\n"
    "info      Prints one tab-separated line per item:\n"
    "            file, identification, version, date (seconds since 1970, then local time), event,\n"
    "            track, vehicle, driver, place, notes: one line each, \"KEY<TAB>VALUE\";\n"
    "            \"laps<TAB>COUNT\", then per lap \"lap<TAB>ID<TAB>TICKS<TAB>M'SS\"HH\" (ticks are 1/100 "
    "s);\n"
    "            \"channels<TAB>COUNT\", then per channel\n"
    "            \"channel<TAB>INDEX<TAB>ID<TAB>LONG NAME<TAB>UNIT<TAB>RATE<TAB>DECIMALS\".\n"
    "          Then checks that every lap's data lies inside the data file.\n"
    "values    Prints the values of one channel over one lap at 100 per second, one per line (%.9g); a gap\n"
    "          (a math result that is not finite, such as 1/0 or LN(0)) prints as nan.\n"
    "            --lap ID       the lap id (lap number + 1, as info lists it)\n"
    "            --channel NAME the channel's long name or its ID, in any letter case (a long name\n"
    "                           wins over another channel's ID); \"GPS Latitude\" and \"GPS Longitude\"\n"
    "                           give the position built from their two halves. \"@NAME\" computes the\n"
    "                           stored function NAME, \"#FORMULA\" the formula (see math below)\n"
    "            --config DIR   the folder of the math stores (default as for math below)\n"
    "            --distance     each line holds the value, a tab and the distance from the lap's start\n"
    "                           in whole metres (at most 65535). The distance is integrated from the\n"
    "                           stored function SpeedForSpace (km/h) when there is one, else from the\n"
    "                           speed channel: ID SPEED in any letter case, or the first of the\n"
    "                           program's speed channel aliases (settings key SpeedChannels) that\n"
    "                           names a channel ID. The program's SpeedToSpace Options apply\n"
    "                           (SmoothEnabled, SmoothRate, CutterEnabled, CutterDelta). Without a\n"
    "                           speed channel: \"Unable to find Speed channel\" and exit status 1\n"
    "generate  Writes a recording of a car lapping a circuit (OUT.dtt and OUT.dtd), from a driving model.\n"
    "            --laps N       complete laps, the first from a standing start (default 6, at most 255)\n"
    "            --layout 0|1   header layout: 0 holds up to 71 channels, 1 up to 100 (default 1)\n"
    "            --hours H      drive H hours instead of a number of laps (the last lap may be cut short)\n"
    "            --channels N   number of channels: 20 by default; more adds wheel speeds and sensors\n"
    "                           at rates from 1 to 100 per second; fewer keeps the first N\n"
    "            --seed S       driver and sensor noise (default 1); the same seed gives the same bytes\n"
    "";
// After the math commands' part.
const char* const kUsageTail =
    "track build  Rebuilds a track layout from one lap (speed and lateral acceleration) and writes it as a\n"
    "            track file (.trk); prints \"points<TAB>COUNT\".\n"
    "            --lap ID          the lap id\n"
    "            --out FILE        the track file to write\n"
    "            --lateral-g NAME  the lateral acceleration channel by long name or ID (default LATG),\n"
    "                              or a math channel: \"@NAME\" or \"#FORMULA\" (its gaps count as 0);\n"
    "                              the speed channel is the one with the ID SPEED\n"
    "            --config DIR      the folder of the math stores (default as for math)\n"
    "track show  Prints a track file: name, source, lap, lateralg, speed, extent (min x, max x, min y,\n"
    "            max y), calibrations, angle, flip, close, segments, then \"points<TAB>COUNT\" and per "
    "point\n"
    "            \"point<TAB>INDEX<TAB>X<TAB>Y<TAB>SPEED<TAB>DISTANCE\" (x and y from 0 to 1000).\n"
    "chart     Draws channels of one lap as the chart window draws them (each column of pixels shows the\n"
    "            first, smallest, largest and last value it covers) and writes the picture as PNG; prints\n"
    "            \"png<TAB>FILE<TAB>WxH<TAB>START<TAB>END\" (the range shown, ticks or metres). Needs no "
    "display.\n"
    "            --lap ID          the lap id\n"
    "            --channel NAME    a channel by long name or ID; up to 12, stacked in bands when several\n"
    "            --distance        against distance (metres from the speed channel) instead of time\n"
    "            --from X --to Y   the range shown: seconds, or metres with --distance (default: the lap)\n"
    "            --png FILE        the picture to write\n"
    "            --size WxH        its size in pixels (default 1000x500, each side 64 to 8192)\n"
    "\n"
    "A damaged recording (a lap whose data lies past the end of the data file, a header cut short, a\n"
    "channel whose rates disagree) is reported on standard error, naming what is damaged.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or is damaged, 2 on a usage\n"
    "error (including a RECORDING that is neither a .dtt file nor the base name of one).\n";

// The order of these calls fixes the order of the sections in the printed help.
void PrintUsage(FILE* to) {
    std::fputs(kUsage, to);
    kestomir::cli::PrintMathUsage(to);
    kestomir::cli::PrintNumbersUsage(to);
    kestomir::cli::PrintHistogramUsage(to);
    std::fputs(kUsageTail, to);
}

// Usage errors print the problem, a blank line and the whole help to standard error, then give
// exit status 2.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "kestomir-cli: %s\n\n", problem.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

// Unlike Usage, prints only the problem, and gives exit status 1.
int Failure(const std::string& problem) {
    std::fprintf(stderr, "kestomir-cli: %s\n", problem.c_str());
    return kExitFailed;
}

// Compares the path's extension letter by letter after lowering it, so lower must be given in
// lower case: "run.DTT" matches ".dtt", while a differing length fails at once.
bool HasExtension(const std::filesystem::path& p, const char* lower) {
    const std::string ext = p.extension().string();
    if (ext.size() != std::strlen(lower)) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != lower[i]) return false;
    return true;
}

// The error_code overload makes an unreadable or missing path yield false instead of throwing.
bool IsRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Appends text to the whole path without touching any extension: "run" becomes "run.dtt", "a.b"
// becomes "a.b.dtt".
std::filesystem::path WithSuffix(const std::filesystem::path& p, const char* suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}

// What the user named: a header file NAME.dtt (any letter case) or the base name NAME of one. Anything else
// is a usage error, so that a data file or an unrelated file is never read as a recording.
struct SRecordingName {
    // The recording's path without extension, as handed to CDataFile::Open.
    std::filesystem::path base;
    // kExitOk when base is usable, kExitUsage or kExitFailed otherwise, with problem holding the
    // message.
    int status = kExitOk;
    std::string problem;
};

// Checks run in order: a name ending in .dtt (any case) is accepted without checking the file
// exists; otherwise NAME.dtt or NAME.DTT must exist as a regular file. Other spellings such as
// NAME.Dtt are not probed.
SRecordingName ResolveRecording(const std::string& text) {
    const std::filesystem::path p(text);
    SRecordingName name;
    if (HasExtension(p, ".dtt")) {
        // replace_extension with no argument removes ".dtt", so "laps/run.dtt" gives the base
        // "laps/run".
        name.base = std::filesystem::path(p).replace_extension();
        return name;
    }
    if (IsRegularFile(WithSuffix(p, ".dtt")) || IsRegularFile(WithSuffix(p, ".DTT"))) {
        name.base = p;
        return name;
    }
    const std::string hint = ": give a recording's header file NAME.dtt or its base name NAME";
    std::error_code ec;
    // When neither form resolves: a data file or any other existing path is a usage error (2), and
    // a name that exists in no form is a failure (1).
    if (HasExtension(p, ".dtd")) {
        name.status = kExitUsage;
        name.problem = text + " is a recording's data file" + hint;
    } else if (std::filesystem::exists(p, ec)) {
        name.status = kExitUsage;
        name.problem = text + " is not a recording" + hint;
    } else {
        name.status = kExitFailed;
        name.problem = "There is no recording " + text + ": neither " + text + ".dtt nor " + text + " exists";
    }
    return name;
}

// Names and texts from a recording, for the terminal.
std::string Shown(const std::string& latin1) { return common::Latin1ToUtf8(latin1); }

// errno is reset because strtoll reports overflow only through ERANGE; the *end test rejects
// trailing text such as "12a"; out is written only on success.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

bool ParseDouble(const std::string& text, double low, double high, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The negated form !(v >= low && v <= high) also rejects NaN, since every comparison with NaN
    // is false.
    if (errno != 0 || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

// Ticks are hundredths of a second; for example, 12345 ticks gives 12345/6000 = 2 minutes,
// (12345/100) % 60 = 3 seconds and 12345 % 100 = 45, printed as 2'03"45. Minutes are not wrapped
// at 60.
std::string LapTimeText(std::int32_t ticks) {
    char text[48];
    std::snprintf(text, sizeof text, "%d'%02d\"%02d", ticks / 6000, (ticks / 100) % 60, ticks % 100);
    return text;
}

// Exit status of a recording that cannot be opened (kExitOk when it opened).
int OpenRecording(recording::CDataFile& file, const std::string& path) {
    const SRecordingName name = ResolveRecording(path);
    // A misnamed recording shows the whole help; a missing one prints just the problem.
    if (name.status == kExitUsage) return Usage(name.problem);
    if (name.status != kExitOk) return Failure(name.problem);
    // The steps short-circuit in order, so the channel and lap tables are read only after the
    // header opened; a failure without its own message gets a generic one naming the path.
    if (!file.Open(name.base, true) || !file.LoadChannelTable() || !file.LoadLapTable())
        return Failure(file.LastError().empty() ? "Cannot read " + path : file.LastError());
    return kExitOk;
}

int Info(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("info takes one RECORDING");
    recording::CDataFile file;
    if (const int status = OpenRecording(file, args[0]); status != kExitOk) return status;
    const recording::SHeaderInfo h = file.HeaderInfo();
    // Stays empty if localtime_r fails, so the date line then ends with an empty second field.
    char when[64] = "";
    const std::time_t t = h.dateTime;
    std::tm local{};
    if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::printf("file\t%s\n", file.HeaderPath().string().c_str());
    std::printf("identification\t%s\n", Shown(h.identification).c_str());
    std::printf("version\t%d\n", file.Layout().versionCode);
    std::printf("date\t%" PRId32 "\t%s\n", h.dateTime, when);
    std::printf("event\t%s\n", Shown(h.event).c_str());
    std::printf("track\t%s\n", Shown(h.trackName).c_str());
    std::printf("vehicle\t%s\n", Shown(h.vehicle).c_str());
    std::printf("driver\t%s\n", Shown(h.driver).c_str());
    std::printf("place\t%s\n", Shown(h.place).c_str());
    std::printf("notes\t%s\n", Shown(h.notes).c_str());
    std::printf("laps\t%d\n", file.LapCount());
    for (const recording::SLapRecord& lap : file.Laps())
        std::printf("lap\t%d\t%" PRId32 "\t%s\n", lap.LapId(), lap.ticks, LapTimeText(lap.ticks).c_str());
    std::printf("channels\t%d\n", file.ChannelCount());
    for (int i = 0; i < file.ChannelCount(); ++i) {
        const recording::SChannelDescriptor& c = file.Channel(i);
        std::printf("channel\t%d\t%s\t%s\t%s\t%d\t%d\n", i, Shown(file.GetChannelId(i)).c_str(),
                    Shown(file.GetChannelLongName(i)).c_str(), Shown(c.unit).c_str(), c.rate, c.decimals);
    }
    // Flushing before the data check makes the full listing appear even when the check below then
    // fails.
    if (std::fflush(stdout) != 0) return Failure("Cannot write the information");
    // The header alone can look whole while the data file is cut short: what info lists must be loadable.
    if (!file.CheckLapData()) return Failure(file.LastError());
    return kExitOk;
}

// The channel values names: a recorded channel by long name or ID (or a GPS position), or a math channel.
std::unique_ptr<recording::CLapData> LoadValues(recording::CDataFile& file, int lapId,
                                                const std::string& channel,
                                                kestomir::model::CLapChannelLoader& loader,
                                                std::string& error) {
    // The recording's names are Latin-1; a name that is not UTF-8 is taken as typed.
    const std::string name = common::Utf8ToLatin1(channel).value_or(channel);
    // A leading '@' or '#' marks a math channel, computed by the loader without distance; its
    // error text is taken from the loader.
    if (!name.empty() && (name.front() == '@' || name.front() == '#')) {
        std::unique_ptr<recording::CLapData> lap =
            loader.Load(file, lapId, name, kestomir::model::CLapChannelLoader::EDistance::None, nullptr);
        if (!lap) error = loader.LastError();
        return lap;
    }
    // The long name is tried first, so a long name wins over another channel's ID; the two GPS
    // names skip the ID lookup.
    int index = file.GetChannelIndexByLongName(name);
    const bool position =
        recording::EqualsNoCase(name, "GPS Latitude") || recording::EqualsNoCase(name, "GPS Longitude");
    if (index < 0 && !position) index = file.GetChannelIndexById(name);
    if (index < 0 && !position) {
        error = "There is no channel \"" + channel + "\" (long name or ID) in " + file.HeaderPath().string();
        return nullptr;
    }
    std::unique_ptr<recording::CLapData> lap =
        index >= 0 ? file.LoadLapChannelByIndex(lapId, index) : file.LoadLapChannelByName(lapId, name);
    // A lap that loaded but left an error behind is still refused, so partial data is never
    // printed.
    if (!lap || !file.LastError().empty()) {  // e.g. the data file is missing
        error = file.LastError();
        return nullptr;
    }
    return lap;
}

int Values(const std::vector<std::string>& args) {
    std::string path, channel, config;
    long long lapId = 0;
    bool haveLap = false, haveChannel = false, withDistance = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--lap" || a == "--channel" || a == "--config") {
            if (i + 1 >= args.size()) return Usage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--lap") {
                // Same 1 to 65536 lap id range as track build.
                if (!ParseInt(v, 1, 65536, lapId))
                    return Usage("--lap needs a lap id (a whole number from 1)");
                haveLap = true;
            } else if (a == "--channel") {
                channel = v;
                haveChannel = true;
            } else {
                if (v.empty()) return Usage("--config needs a folder");
                config = v;
            }
        } else if (a == "--distance") {
            withDistance = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (path.empty()) {
            path = a;
        } else {
            return Usage("values takes one RECORDING");
        }
    }
    if (path.empty() || !haveLap || !haveChannel)
        return Usage("values needs RECORDING, --lap ID and --channel NAME");
    recording::CDataFile file;
    if (const int status = OpenRecording(file, path); status != kExitOk) return status;
    // Checking the lap before reading settings gives a plain "no lap" message instead of a loader
    // error.
    if (file.FindLapIndex(static_cast<int>(lapId)) < 0)
        return Failure("There is no lap " + std::to_string(lapId) + " in " + file.HeaderPath().string());
    // The program's own conversion settings and speed channel aliases, read only.
    const kestomir::model::SKestomirSettings settings = kestomir::model::ReadKestomirSettings(
        common::CQtSettingsStore(), kestomir::model::SDefaultFolders::FromEnvironment());
    kestomir::model::CLapChannelLoader loader(
        config.empty() ? kestomir::cli::DefaultConfigFolder() : std::filesystem::path(config), &settings);
    // BeginLoad is called once on the loader before the channel is loaded.
    loader.BeginLoad();
    std::string error;
    const std::unique_ptr<recording::CLapData> lap =
        LoadValues(file, static_cast<int>(lapId), channel, loader, error);
    if (!lap) return Failure(error.empty() ? "Cannot load " + channel : error);
    // Distance is built only when asked for, after the values are loaded, and its failure gives
    // exit status 1.
    if (withDistance && !loader.BuildDistance(file, *lap, true, nullptr)) return Failure(loader.LastError());
    std::string out;
    // Only a capacity hint: about 12 bytes per plain line, 18 with the distance column.
    out.reserve(lap->Count() * (withDistance ? 18 : 12));
    char text[64];
    for (std::size_t i = 0; i < lap->Count(); ++i) {
        const double v = lap->values[i];
        // A gap (a result that is not finite) prints as nan, whatever the C library would write.
        const int n =
            withDistance    ? std::isnan(v)
                                  ? std::snprintf(text, sizeof text, "nan\t%u\n", unsigned{lap->distance[i]})
                                  : std::snprintf(text, sizeof text, "%.9g\t%u\n", v, unsigned{lap->distance[i]})
               : std::isnan(v) ? std::snprintf(text, sizeof text, "nan\n")
                            : std::snprintf(text, sizeof text, "%.9g\n", v);
        // snprintf's return is the number of characters written, which fit easily in the 64-byte
        // buffer for these formats.
        out.append(text, static_cast<std::size_t>(n));
    }
    // All lines are buffered and written in one call so that a failed write or flush is reported
    // once.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return Failure("Cannot write the values");
    return kExitOk;
}

int Generate(const std::vector<std::string>& args) {
    recording::SGeneratorOptions options;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--laps" || a == "--layout" || a == "--hours" || a == "--channels" || a == "--seed") {
            if (i + 1 >= args.size()) return Usage(a + " needs a value");
            const std::string& v = args[++i];
            long long n = 0;
            if (a == "--laps") {
                if (!ParseInt(v, 1, 255, n)) return Usage("--laps needs a number from 1 to 255");
                options.laps = static_cast<int>(n);
            } else if (a == "--layout") {
                if (!ParseInt(v, 0, 1, n)) return Usage("--layout needs 0 or 1");
                options.versionCode = static_cast<int>(n);
            } else if (a == "--hours") {
                // The range is inclusive at both ends; 0 and negative hours are refused, and NaN
                // is refused by ParseDouble.
                if (!ParseDouble(v, 0.0001, 100, options.hours))
                    return Usage("--hours needs a number above 0, at most 100");
            } else if (a == "--channels") {
                if (!ParseInt(v, 1, 100, n)) return Usage("--channels needs a number from 1 to 100");
                options.channels = static_cast<int>(n);
            } else {
                // The upper bound 4294967295 is the largest 32-bit unsigned value, so the cast to
                // uint32_t keeps the seed exactly.
                if (!ParseInt(v, 0, 4294967295LL, n))
                    return Usage("--seed needs a whole number from 0 to 4294967295");
                options.seed = static_cast<std::uint32_t>(n);
            }
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (out.empty()) {
            out = a;
        } else {
            return Usage("generate takes one OUT.dtt");
        }
    }
    if (out.empty()) return Usage("generate needs OUT.dtt");
    std::filesystem::path base(out);
    // A .dtd name is refused because both files are derived from one base name.
    if (HasExtension(base, ".dtd"))
        return Usage("generate writes NAME.dtt and NAME.dtd: give OUT as NAME.dtt or NAME, not " + out);
    // Strips ".dtt" in any letter case, so "run.DTT" and "run" both give the base "run".
    if (HasExtension(base, ".dtt")) base.replace_extension();
    // A path ending in a separator, such as "out/", has an empty file name and would name no
    // files.
    if (base.filename().empty()) return Usage("generate needs a file name, not a folder");
    recording::CRecordingGenerator generator(options);
    std::string error;
    if (!generator.Generate(base, &error)) return Failure(error);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // The numeric locale is set first, before any number is parsed or printed.
    common::UseCNumericLocale();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    // A --help or -h anywhere wins, even where it stands as an option's value, and prints the help
    // to standard output with status 0.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return kExitOk;
        }
    const std::string command = args.front();
    // The command word is removed so each handler sees only its own arguments.
    args.erase(args.begin());
    if (command == "info") return Info(args);
    if (command == "values") return Values(args);
    if (command == "generate") return Generate(args);
    if (command == "math") return kestomir::cli::MathCommand(args);
    if (command == "export" || command == "stats" || command == "report")
        return kestomir::cli::NumbersCommand(command, args, {Usage, Failure, OpenRecording});
    if (command == "track") return kestomir::cli::TrackCommand(args, {Usage, Failure, OpenRecording});
    if (command == "histogram") return kestomir::cli::HistogramCommand(args, {Usage, Failure, OpenRecording});
    if (command == "chart") return kestomir::cli::ChartCommand(args, {Usage, Failure, OpenRecording});
    // Any other first word is a usage error.
    return Usage("unknown command " + command);
}
