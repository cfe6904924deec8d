/*
 * Exports a chart from the command line. It parses options, loads the chosen channels of one lap
 * from a recording, builds a chart model and writes the rendered picture as a PNG. Options are
 * checked fully before the recording is opened, and every channel must be found and loaded before
 * anything is drawn. A headless Qt application is started just before rendering, and the PNG is
 * encoded in memory and written through an atomic file. On success one tab-separated line on
 * stdout reports the file, the size and the chart's start and end coordinates.
 */
#include "ChartCommand.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/AtomicFile.h"
#include "common/Latin1.h"
#include "kestomir/charts/ChartModel.h"
#include "kestomir/charts/LapDistance.h"
#include "kestomir/charts/ui/ChartPainter.h"

namespace kestomir::cli {

namespace {

using kestomir::charts::CChartModel;
using kestomir::charts::EAxisMode;

// Each side given to --size must lie from kMinSide to kMaxSide inclusive.
constexpr int kMaxSide = 8192;
constexpr int kMinSide = 64;
// Equal to the number of entries in kColours, so each channel gets a distinct colour.
constexpr std::size_t kMaxChannels = 12;
// Curves on the black plot, one colour per channel (0x00BBGGRR).
constexpr std::uint32_t kColours[] = {0x0000FFFF, 0x00FFFF00, 0x0000FF00, 0x00FF00FF, 0x000080FF, 0x00FFFFFF,
                                      0x008080FF, 0x00FF8080, 0x0080FF80, 0x00C0C0C0, 0x000000FF, 0x00FF0000};

// Accepts only a whole string that is a finite number from 0 to 1e9. For example "12.5" passes,
// while "12.5s", "-1", "inf" and "" fail. out is left unchanged on failure.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e9) return false;
    out = v;
    return true;
}

// Parses "WxH" with x or X. For "1000x500" the first number must end exactly at the x (index 4)
// and the second at the string's end, giving 1000 and 500. "x500" parses the first number as 0 and
// fails the range test, and "1000x" fails the length test. w and h change only on success.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const long a = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + x) return false;
    const long b = std::strtol(text.c_str() + x + 1, &end, 10);
    if (errno != 0 || *end != '\0' || x + 1 >= text.size()) return false;
    if (a < kMinSide || a > kMaxSide || b < kMinSide || b > kMaxSide) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Rendering needs fonts, never a display: the offscreen platform is chosen before the application starts.
std::unique_ptr<QGuiApplication> StartGui() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, so they are given
    // static storage.
    static int argc = 1;
    static char name[] = "kestomir-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// Returns 0 on success, otherwise whatever ctx.usage or ctx.failure returns.
int ChartCommand(const std::vector<std::string>& args, const STrackCommandContext& ctx) {
    std::string path, png;
    std::vector<std::string> channels;
    long long lapId = 0;
    bool haveLap = false, distance = false, haveFrom = false, haveTo = false;
    double from = 0, to = 0;
    int width = 1000, height = 500;
    // Repeating --lap, --from, --to, --png or --size keeps the last value, while each --channel
    // adds one more channel.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--distance") {
            distance = true;
        } else if (a == "--lap" || a == "--channel" || a == "--from" || a == "--to" || a == "--png" ||
                   a == "--size") {
            // A value option at the very end of the arguments is a usage error.
            if (i + 1 >= args.size()) return ctx.usage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--lap") {
                char* end = nullptr;
                errno = 0;
                lapId = std::strtoll(v.c_str(), &end, 10);
                // Lap ids run from 1 to 65536, and any trailing text is rejected by requiring end
                // to reach the terminator.
                if (v.empty() || errno != 0 || *end != '\0' || lapId < 1 || lapId > 65536)
                    return ctx.usage("--lap needs a lap id (a whole number from 1)");
                haveLap = true;
            } else if (a == "--channel") {
                channels.push_back(v);
            } else if (a == "--from") {
                if (!ParseNumber(v, from)) return ctx.usage("--from needs a number of 0 or more");
                haveFrom = true;
            } else if (a == "--to") {
                if (!ParseNumber(v, to)) return ctx.usage("--to needs a number of 0 or more");
                haveTo = true;
            } else if (a == "--png") {
                png = v;
            } else if (!ParseSize(v, width, height)) {
                return ctx.usage("--size needs WxH, each from 64 to 8192");
            }
        } else if (!a.empty() && a[0] == '-') {
            return ctx.usage("unknown option " + a);
        } else if (path.empty()) {
            // The first non-option argument is the recording; a second one is an error.
            path = a;
        } else {
            return ctx.usage("chart takes one RECORDING");
        }
    }
    if (path.empty() || !haveLap || channels.empty() || png.empty())
        return ctx.usage("chart needs RECORDING, --lap ID, --channel NAME and --png FILE");
    if (channels.size() > kMaxChannels) return ctx.usage("chart draws at most 12 channels");
    if (haveFrom != haveTo) return ctx.usage("--from and --to go together");
    // Both ends must be given together, and from must be strictly less than to, so equal values
    // are rejected.
    if (haveFrom && !(to > from)) return ctx.usage("--to must lie beyond --from");

    recording::CDataFile file;
    if (const int status = ctx.openRecording(file, path); status != 0) return status;
    if (file.FindLapIndex(static_cast<int>(lapId)) < 0)
        return ctx.failure("There is no lap " + std::to_string(lapId) + " in " + file.HeaderPath().string());

    std::vector<std::unique_ptr<recording::CLapData>> laps;
    for (const std::string& channel : channels) {
        // The name is converted to Latin-1 for lookup, falling back to the text as given when
        // conversion fails. A long name is tried before a channel id.
        const std::string name = common::Utf8ToLatin1(channel).value_or(channel);
        int index = file.GetChannelIndexByLongName(name);
        if (index < 0) index = file.GetChannelIndexById(name);
        if (index < 0)
            return ctx.failure("There is no channel \"" + channel + "\" (long name or ID) in " +
                               file.HeaderPath().string());
        auto lap = file.LoadLapChannelByIndex(static_cast<int>(lapId), index);
        // A non-empty LastError counts as failure even when a lap came back, and the file's own
        // message is preferred over the generic one.
        if (!lap || !file.LastError().empty())
            return ctx.failure(file.LastError().empty() ? "Cannot load " + channel : file.LastError());
        lap->SetKey(file.GetChannelId(index));
        // The modulo keeps the index in range; with at most 12 channels it never wraps.
        lap->colour = lap->secondColour = kColours[laps.size() % std::size(kColours)];
        if (distance) {
            std::string message;
            // With --distance each lap must carry distance data, or the command stops with the
            // reason given.
            if (!charts::EnsureDistance(*lap, &message)) return ctx.failure(message);
        }
        laps.push_back(std::move(lap));
    }

    CChartModel model(distance ? EAxisMode::Space : EAxisMode::Time);
    // Several channels stack in bands, as the program shows them by default.
    model.SetParallel(laps.size() > 1);
    for (auto& lap : laps) model.AddLapChannel(*lap);
    if (haveFrom) {
        // Seconds on a time chart (the coordinate is ticks), metres on a distance chart.
        const double scale = distance ? 1.0 : 100.0;
        // Example: --from 1.5 --to 3 on a time chart becomes ticks 150 to 300, while on a distance
        // chart the metres pass through rounded.
        model.ShowRange(static_cast<std::int64_t>(std::llround(from * scale)),
                        static_cast<std::int64_t>(std::llround(to * scale)));
    }

    // The application exists only from here and lives until the function returns, covering both
    // rendering and PNG encoding.
    const auto gui = StartGui();
    charts::ui::SChartPaintOptions options;
    // The title describes the first channel's lap.
    options.title = model.LapInfoText(laps.front().get());
    const QImage image = charts::ui::RenderChart(model, QSize(width, height), options);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failed encoding never opens the output file.
    if (!image.save(&buffer, "PNG")) return ctx.failure("Cannot encode the picture");
    common::CAtomicFile out;
    std::string error;
    if (!out.Open(png, &error)) return ctx.failure(error);
    if (!out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        // On a failed write the atomic file is discarded instead of committed.
        out.Discard();
        return ctx.failure("Cannot write " + png);
    }
    if (!out.Commit(&error)) return ctx.failure(error);
    // The result line holds "png", the path, WxH, and then the model's start and end coordinates,
    // separated by tabs.
    std::printf("png\t%s\t%dx%d\t%lld\t%lld\n", png.c_str(), width, height,
                static_cast<long long>(model.Start()), static_cast<long long>(model.End()));
    // A failed flush of stdout is reported as a failure, so a return of 0 means the result line
    // was written.
    return std::fflush(stdout) == 0 ? 0 : ctx.failure("Cannot write the result");
}

}  // namespace kestomir::cli
