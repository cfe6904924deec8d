/*
 * Runs the histogram subcommand. It parses the arguments, opens the recording through the context
 * and resolves the channel name. It then loads that channel for the lap, hands its values to
 * histogram::CountHistogram, and prints the bars and the three totals to stdout. Argument problems
 * return through ctx.usage, and problems with the recording, lap or load return through
 * ctx.failure, so the exit status always comes from the context. Nothing is printed until all
 * counting is done.
 */
#include "HistogramCommand.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "MathCommand.h"
#include "common/Latin1.h"
#include "kestomir/histogram/HistogramCount.h"
#include "kestomir/histogram/LapChannelLoader.h"

namespace kestomir::cli {

namespace {

// Accepts only a whole string that strtod reads as a finite number: "1.5" passes, while "1.5x",
// "", "inf" and out-of-range values fail. out is written even when false comes back, so callers
// must not use it then.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}

// Only whole decimal numbers in [low, high] pass. errno catches values past long long, and the end
// check rejects trailing text such as "3x" or "3.0".
bool ParseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out >= low && out <= high;
}

}  // namespace

void PrintHistogramUsage(std::FILE* to) {
    std::fputs(
        "histogram  Counts the values of one channel over one lap into equal bars over a range, as the\n"
        "            histogram chart does, and prints one line per bar, then three totals (C locale):\n"
        "              \"bar<TAB>INDEX<TAB>LOW<TAB>HIGH<TAB>COUNT<TAB>PERCENT\"  (INDEX from 0; LOW and HIGH "
        "the\n"
        "                bar's bounds, %.9g; PERCENT = COUNT x 100 / the lap's values, %.4f)\n"
        "              \"values<TAB>N\"    every value of the lap\n"
        "              \"left-out<TAB>N\"  values below LO or above HI (and gaps of a formula)\n"
        "              \"at-top<TAB>N\"    values equal to HI, which fall past the last bar into none\n"
        "            A value v counts in bar (v - LO) / ((HI - LO) / N), whole part; one just below HI "
        "stays\n"
        "            in the last bar.\n"
        "            --lap ID         the lap id\n"
        "            --channel NAME   a channel's long name or ID (any letter case), \"@FUNCTION\" for a "
        "stored\n"
        "                             math function, or a formula (\"#RPM / 2\"; a name with one of +-*/()\n"
        "                             that is no channel's long name is read as a formula)\n"
        "            --range LO,HI    the range, LO below HI\n"
        "            --bars N         the number of bars, 1 to 1000\n"
        "            --config DIR     the math stores' folder (default as for math)\n",
        to);
}

int HistogramCommand(const std::vector<std::string>& args, const SHistogramCommandContext& ctx) {
    std::string path, channel, config;
    long long lapId = 0, bars = 0;
    double low = 0, high = 0;
    bool haveLap = false, haveChannel = false, haveRange = false, haveBars = false;
    // Options may come before or after RECORDING, and a repeated option keeps its last value. The
    // word after an option is always its value, even when it starts with a dash, so --range -5,5
    // works.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--lap" || a == "--channel" || a == "--range" || a == "--bars" || a == "--config") {
            if (i + 1 >= args.size()) return ctx.usage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--lap") {
                if (!ParseWhole(v, 1, 65536, lapId))
                    return ctx.usage("--lap needs a lap id (a whole number from 1)");
                haveLap = true;
            } else if (a == "--channel") {
                channel = v;
                // An empty --channel leaves haveChannel false, so the check after the loop reports
                // it as missing.
                haveChannel = !v.empty();
            } else if (a == "--range") {
                // The value is split at the first comma: "-1.5,20" gives low -1.5 and high 20.
                // "5,5" fails because LO must be strictly below HI.
                const std::size_t comma = v.find(',');
                if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), low) ||
                    !ParseNumber(v.substr(comma + 1), high) || !(low < high))
                    return ctx.usage("--range needs LO,HI: two numbers, LO below HI");
                haveRange = true;
            } else if (a == "--bars") {
                if (!ParseWhole(v, 1, 1000, bars)) return ctx.usage("--bars needs a number from 1 to 1000");
                haveBars = true;
            } else {
                config = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            return ctx.usage("unknown option " + a);
        } else if (path.empty()) {
            path = a;
        } else {
            return ctx.usage("histogram takes one RECORDING");
        }
    }
    if (path.empty() || !haveLap || !haveChannel || !haveRange || !haveBars)
        return ctx.usage("histogram needs RECORDING, --lap ID, --channel NAME, --range LO,HI and --bars N");

    recording::CDataFile file;
    if (const int status = ctx.openRecording(file, path); status != 0) return status;
    // The cast is lossless because --lap accepted only 1 to 65536.
    const int lap = static_cast<int>(lapId);
    if (file.FindLapIndex(lap) < 0)
        return ctx.failure("There is no lap " + std::to_string(lapId) + " in " + file.HeaderPath().string());
    // The recording's names are Latin-1; a name that is not UTF-8 is taken as typed.
    std::string name = common::Utf8ToLatin1(channel).value_or(channel);
    // The name is resolved in order: first as a long name, then as a channel ID whose long name is
    // used. Only a name matching neither goes to histogram::LoadNameFor, which gives the name
    // handed to the loader.
    if (file.GetChannelIndexByLongName(name) < 0) {
        const int byId = file.GetChannelIndexById(name);
        name = byId >= 0 ? file.GetChannelLongName(byId) : histogram::LoadNameFor(file, name);
    }
    model::CLapChannelLoader loader(config.empty() ? DefaultConfigFolder() : std::filesystem::path(config),
                                    nullptr);
    const std::unique_ptr<recording::CLapData> data =
        loader.Load(file, lap, name, model::CLapChannelLoader::EDistance::None, nullptr);
    if (!data) return ctx.failure(common::Latin1ToUtf8(loader.LastError()));

    histogram::SHistogramConfig histogram;
    histogram.bottom = low;
    histogram.top = high;
    // bars is at most 1000, so it fits the 16-bit field.
    histogram.bars = static_cast<std::uint16_t>(bars);
    const histogram::SHistogramResult r =
        histogram::CountHistogram(histogram, std::span<const float>(data->values.data(), data->Count()));
    const double width = histogram::BarWidth(histogram);
    std::string out;
    char line[160];
    // Each bar's bounds are recomputed from low rather than summed, so rounding does not build up,
    // and the last bar's upper bound prints as HI exactly. With a width of 2.5 (LO 0, HI 10, 4
    // bars), bar 1 prints 2.5 and 5, and bar 3 prints 7.5 and 10.
    for (std::size_t b = 0; b < r.counts.size(); ++b) {
        const double from = low + static_cast<double>(b) * width;
        const double to = b + 1 == r.counts.size() ? high : low + static_cast<double>(b + 1) * width;
        std::snprintf(line, sizeof line, "bar\t%zu\t%.9g\t%.9g\t%" PRIu64 "\t%.4f\n", b, from, to,
                      r.counts[b], r.percentages[b]);
        out += line;
    }
    std::snprintf(line, sizeof line, "values\t%" PRIu64 "\nleft-out\t%" PRIu64 "\nat-top\t%" PRIu64 "\n",
                  r.values, r.leftOut, r.atTop);
    out += line;
    // The whole output goes out in one fwrite. A short write or a failed flush becomes a failure
    // status instead of exit 0.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return ctx.failure("Cannot write the histogram");
    return 0;
}

}  // namespace kestomir::cli
