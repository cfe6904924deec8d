/*
 * Implements the track command. TrackCommand takes the first argument as the subcommand and passes
 * the rest to Build or Show. Build parses its options and opens the recording through the
 * context's openRecording. It then rebuilds a CTrack from one lap with RebuildTrackFromLap, using
 * a CLapChannelLoader over the math stores, saves the track and prints the point count. Show loads
 * a track file and prints its fields as tab-separated lines, gathered into one string and written
 * to standard output at once. Every problem goes through the context's usage or failure callback,
 * whose return value becomes the exit status.
 */
#include "TrackCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "MathCommand.h"
#include "common/Latin1.h"
#include "kestomir/charts/Track.h"
#include "kestomir/charts/TrackBuild.h"
#include "kestomir/model/LapChannelLoader.h"

namespace kestomir::cli {

namespace {

using kestomir::charts::CTrack;

int Build(const std::vector<std::string>& args, const STrackCommandContext& ctx) {
    std::string path, out, lateral, config;
    long long lapId = 0;
    bool haveLap = false;
    // Options and the one positional RECORDING may come in any order; each value-taking option
    // consumes the next argument, so a value that starts with '-' is still taken as the value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--lap" || a == "--out" || a == "--lateral-g" || a == "--config") {
            if (i + 1 >= args.size()) return ctx.usage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--lap") {
                char* end = nullptr;
                errno = 0;
                // errno is cleared first so an out-of-range number (ERANGE) is caught; *end must
                // be the terminator, so "3x" is rejected, and the 1 to 65536 range keeps the later
                // cast to int exact.
                lapId = std::strtoll(v.c_str(), &end, 10);
                if (v.empty() || errno != 0 || *end != '\0' || lapId < 1 || lapId > 65536)
                    return ctx.usage("--lap needs a lap id (a whole number from 1)");
                haveLap = true;
            } else if (a == "--out") {
                out = v;
            } else if (a == "--config") {
                if (v.empty()) return ctx.usage("--config needs a folder");
                config = v;
            } else {
                lateral = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            return ctx.usage("unknown option " + a);
        } else if (path.empty()) {
            path = a;
        } else {
            return ctx.usage("track build takes one RECORDING");
        }
    }
    // The lap and output file are required; --lateral-g and --config fall back to defaults below.
    if (path.empty() || !haveLap || out.empty())
        return ctx.usage("track build needs RECORDING, --lap ID and --out FILE");

    recording::CDataFile file;
    if (const int status = ctx.openRecording(file, path); status != 0) return status;
    // Unless named, the lateral acceleration is the channel the example recordings log it in.
    const std::string lateralName =
        lateral.empty() ? std::string("LATG") : common::Utf8ToLatin1(lateral).value_or(lateral);
    model::CLapChannelLoader loader(config.empty() ? DefaultConfigFolder() : std::filesystem::path(config),
                                    nullptr);
    CTrack track;
    const charts::STrackBuild built =
        charts::RebuildTrackFromLap(track, file, static_cast<int>(lapId), lateralName, loader, nullptr);
    // Missing lap, speed or lateral channel errors get the recording's header path appended so the
    // user sees which file lacked it; every other non-Built result reports the builder's error
    // alone.
    switch (built.result) {
        case charts::ETrackBuild::Built:
            break;
        case charts::ETrackBuild::NoLap:
        case charts::ETrackBuild::NoSpeed:
        case charts::ETrackBuild::NoLateralG:
            return ctx.failure(built.error + " in " + file.HeaderPath().string());
        default:
            return ctx.failure(built.error);
    }
    std::string message;
    // The track is saved before the count is printed, so "points" appears only when the file was
    // written.
    if (!track.SaveFile(out, &message)) return ctx.failure(message);
    std::printf("points\t%zu\n", track.points.size());
    return 0;
}

int Show(const std::vector<std::string>& args, const STrackCommandContext& ctx) {
    // Exactly one argument, and one not starting with '-', is accepted as the track file.
    if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-'))
        return ctx.usage("track show takes one FILE");
    std::string message;
    const auto track = CTrack::LoadFile(args[0], &message);
    if (!track) return ctx.failure("Cannot read the track file " + args[0] + ": " + message);
    const auto shown = [](const std::string& latin1) { return common::Latin1ToUtf8(latin1); };
    std::string text;
    // Each formatted line goes through this 512-byte buffer; snprintf truncates anything longer
    // instead of overflowing.
    char line[512];
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    add("name\t%s\n", shown(track->trackName).c_str());
    add("source\t%s\n", shown(track->source).c_str());
    add("lap\t%d\n", static_cast<int>(track->lapId));
    add("lateralg\t%s\n", shown(track->lateralG).c_str());
    add("speed\t%s\n", shown(track->speed).c_str());
    add("extent\t%.9g\t%.9g\t%.9g\t%.9g\n", double{track->minX}, double{track->maxX}, double{track->minY},
        double{track->maxY});
    add("lateralg calibration\t%.9g\t%.9g\n", track->lateralGOffset, track->lateralGGain);
    add("speed calibration\t%.9g\t%.9g\n", track->speedOffset, track->speedGain);
    add("angle\t%.9g\n", track->angle);
    add("flip\t%d\t%d\n", static_cast<int>(track->flipVertical), static_cast<int>(track->flipHorizontal));
    add("close\t%d\n", static_cast<int>(track->closeTrack));
    add("segments\t%zu\n", track->segments.size());
    for (const auto& s : track->segments)
        add("segment\t%s\t%u\t%u\t%.9g\t%u\t%u\n", shown(s.name).c_str(), s.first, s.second, double{s.third},
            s.fourth, s.fifth);
    add("points\t%zu\n", track->points.size());
    for (const auto& p : track->points)
        add("point\t%d\t%.9g\t%.9g\t%d\t%u\n", static_cast<int>(p.index), double{p.x}, double{p.y},
            static_cast<int>(p.speed), static_cast<unsigned>(static_cast<std::uint16_t>(p.distance)));
    // Writing the whole text in one call and then flushing lets a full disk or closed pipe be
    // reported as a failure.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return ctx.failure("Cannot write the track");
    return 0;
}

}  // namespace

int TrackCommand(const std::vector<std::string>& args, const STrackCommandContext& context) {
    if (args.empty()) return context.usage("track needs build or show");
    // The subcommand word is dropped so Build and Show see only their own arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "build") return Build(rest, context);
    if (args[0] == "show") return Show(rest, context);
    return context.usage("unknown track command " + args[0]);
}

}  // namespace kestomir::cli
