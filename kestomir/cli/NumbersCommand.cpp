/*
 * Carries out the export, stats and report subcommands over one recording. ParseArgs reads the
 * shared RECORDING, --lap and --channel options and passes each command's own options to a
 * callback. CRun then opens the recording, checks every named lap and channel, and loads lap data
 * through CTextExport::LoadRecorded. Export writes delimited text through CTextExport, stats
 * prints three statistics, and report paints a PDF under an offscreen Qt application. Trouble
 * reading the recording, writing output or checking lap data ends with kNumbersExitFile, while a
 * missing lap or channel ends with the context's failure status.
 */
#include "NumbersCommand.h"

#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "common/Latin1.h"
#include "common/NumericLocale.h"
#include "kestomir/numbers/LapChannelsChart.h"
#include "kestomir/numbers/ReportPainter.h"
#include "kestomir/numbers/Statistics.h"
#include "kestomir/numbers/TextExport.h"

namespace kestomir::cli {

namespace {

constexpr int kExitOk = 0;

// out changes only when the text is a whole decimal number within [low, high]. "07" reads as 7,
// while "7.0" and "" fail.
bool ParseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// Empty pieces are dropped: "time,,lap-info," gives two parts, and "" or "," gives none. The loop
// stops once find returns npos.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) out.push_back(text.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// What the three commands share: RECORDING, --lap (one or more) and --channel (one or more).
struct SCommon {
    // The first word that is not an option.
    std::string recording;
    // Kept in command-line order, with repeats kept.
    std::vector<int> lapIds;
    std::vector<std::string> channels;  // as typed (UTF-8)
};

// The channel names in the recording's 8-bit form; a name that is not UTF-8 is taken as typed.
std::string Latin1Name(const std::string& typed) { return common::Utf8ToLatin1(typed).value_or(typed); }

// A name counts when it is a long name or a channel ID. GPS Latitude and GPS Longitude also pass
// when EqualsNoCase matches them, even if the recording has no such channel.
bool ChannelExists(const recording::CDataFile& file, const std::string& name) {
    return file.GetChannelIndexByLongName(name) >= 0 || file.GetChannelIndexById(name) >= 0 ||
           recording::EqualsNoCase(name, "GPS Latitude") || recording::EqualsNoCase(name, "GPS Longitude");
}

// Holds the opened recording for one command run. It keeps a reference to the context, so the
// context must outlive it. Loads and File() both work on the recording that Open filled.
class CRun {
  public:
    CRun(const SNumbersCommandContext& context) : context_(context) {}

    // Opens the recording and checks laps and channels; kExitOk or the exit status after the message.
    int Open(const SCommon& common) {
        // An opening status of 1 becomes kNumbersExitFile, so an unreadable recording exits with
        // the file status. Any other nonzero status passes through unchanged.
        const int status = context_.openRecording(file_, common.recording);
        if (status == 1) return kNumbersExitFile;
        if (status != kExitOk) return status;
        // Laps are checked before channels, and both before CheckLapData. So the first missing lap
        // is reported even when a channel is missing too.
        for (const int id : common.lapIds)
            if (file_.FindLapIndex(id) < 0)
                return context_.failure("There is no lap " + std::to_string(id) + " in " +
                                        file_.HeaderPath().string());
        // Names are checked in the recording's 8-bit form, but the message quotes them as typed.
        for (const std::string& typed : common.channels)
            if (!ChannelExists(file_, Latin1Name(typed)))
                return context_.failure("There is no channel \"" + typed + "\" (long name or ID) in " +
                                        file_.HeaderPath().string());
        // CheckLapData's own message is printed directly, and the exit is the file status instead
        // of the context's failure status.
        if (!file_.CheckLapData()) {
            std::fprintf(stderr, "kestomir-cli: %s\n", file_.LastError().c_str());
            return kNumbersExitFile;
        }
        return kExitOk;
    }
    // Every channel in the recording's order when none was named.
    std::vector<std::string> Channels(const SCommon& common) {
        // Named channels keep the order given, converted to Latin-1. Only an empty list falls back
        // to every long name, in channel index order.
        std::vector<std::string> out;
        for (const std::string& typed : common.channels) out.push_back(Latin1Name(typed));
        if (out.empty())
            for (int i = 0; i < file_.ChannelCount(); ++i) out.push_back(file_.GetChannelLongName(i));
        return out;
    }
    // *status is written only when loading fails, with the status context.failure returns. Callers
    // start it at kExitOk and test the returned pointer.
    std::unique_ptr<recording::CLapData> Load(int lapId, const std::string& name, int* status) {
        std::string problem;
        auto lap = numbers::CTextExport::LoadRecorded(file_, lapId, name, &problem);
        if (!lap) *status = context_.failure(problem);
        return lap;
    }
    recording::CDataFile& File() { return file_; }
    const SNumbersCommandContext& Context() const { return context_; }

  private:
    const SNumbersCommandContext& context_;
    recording::CDataFile file_;
};

// Parses the shared options and hands every other option with its value to other (which gives kExitOk or
// a usage status). Options of other take one value each.
int ParseArgs(const std::vector<std::string>& args, const SNumbersCommandContext& context,
              const char* command, const std::vector<std::string>& otherOptions, SCommon& common,
              const std::function<int(const std::string&, const std::string&)>& other) {
    // Each recognised option takes the next word as its value, whatever it looks like. A
    // non-option word becomes RECORDING, and a second one is refused. A callback status other than
    // kExitOk stops parsing and is returned as it is.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --lap and --channel are matched before otherOptions, so a command's callback never
        // receives them.
        const bool known = a == "--lap" || a == "--channel" ||
                           std::find(otherOptions.begin(), otherOptions.end(), a) != otherOptions.end();
        if (known) {
            if (i + 1 >= args.size()) return context.usage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--lap") {
                long long id = 0;
                if (!ParseWhole(v, 1, 65536, id))
                    return context.usage("--lap needs a lap id (a whole number from 1)");
                common.lapIds.push_back(static_cast<int>(id));
            } else if (a == "--channel") {
                // An empty name is refused, but --channel may be left out entirely; Channels then
                // falls back to every channel.
                if (v.empty()) return context.usage("--channel needs a name");
                common.channels.push_back(v);
            } else if (const int status = other(a, v); status != kExitOk) {
                return status;
            }
        } else if (!a.empty() && a[0] == '-') {
            return context.usage("unknown option " + a + " for " + command);
        } else if (common.recording.empty()) {
            common.recording = a;
        } else {
            return context.usage(std::string(command) + " takes one RECORDING");
        }
    }
    // At least one --lap is required here, but no --channel. Stats checks its own counts
    // afterwards.
    if (common.recording.empty()) return context.usage(std::string(command) + " needs RECORDING");
    if (common.lapIds.empty()) return context.usage(std::string(command) + " needs --lap ID");
    return kExitOk;
}

int Export(const std::vector<std::string>& args, const SNumbersCommandContext& context) {
    // Options start with all three include parts on and whatever separator STextExportOptions
    // starts with. The callback records --out, picks the separator from its table and rebuilds the
    // include set from --include.
    numbers::STextExportOptions options;
    options.lapInformation = options.channelNames = options.timeColumn = true;
    std::string out;
    SCommon common;
    const int parsed =
        ParseArgs(args, context, "export", {"--separator", "--include", "--out"}, common,
                  [&](const std::string& option, const std::string& value) {
                      if (option == "--out") {
                          out = value;
                      } else if (option == "--separator") {
                          // The value must match one of these four words exactly, including case,
                          // so "Tab" is refused.
                          const std::pair<const char*, numbers::ESeparator> names[] = {
                              {"semicolon", numbers::ESeparator::Semicolon},
                              {"tab", numbers::ESeparator::Tab},
                              {"comma", numbers::ESeparator::Comma},
                              {"space", numbers::ESeparator::Space}};
                          const auto it = std::find_if(std::begin(names), std::end(names),
                                                       [&](const auto& n) { return value == n.first; });
                          if (it == std::end(names))
                              return context.usage("--separator needs semicolon, tab, comma or space");
                          options.separator = it->second;
                      } else {
                          // --include first switches all three parts off, then turns on each
                          // listed one. "time,lap-info" gives no channel-names line, and "none" or
                          // an empty list leaves all three off. A repeated --include replaces the
                          // earlier one.
                          options.lapInformation = options.channelNames = options.timeColumn = false;
                          for (const std::string& part : SplitCommas(value)) {
                              if (part == "lap-info")
                                  options.lapInformation = true;
                              else if (part == "channel-names")
                                  options.channelNames = true;
                              else if (part == "time")
                                  options.timeColumn = true;
                              else if (part != "none")
                                  return context.usage(
                                      "--include takes lap-info, channel-names, time or none, "
                                      "separated by commas, not " +
                                      part);
                          }
                      }
                      return kExitOk;
                  });
    if (parsed != kExitOk) return parsed;
    // --out is checked after parsing but before the recording is opened.
    if (out.empty()) return context.usage("export needs --out FILE");
    CRun run(context);
    if (const int status = run.Open(common); status != kExitOk) return status;
    options.channels = run.Channels(common);
    std::vector<int> positions;
    // Lap ids become lap table positions in command-line order. Open has already made sure each id
    // exists, so no position is negative.
    for (const int id : common.lapIds) positions.push_back(run.File().FindLapIndex(id));
    numbers::CTextExport exporter(run.File(), options);
    std::string error;
    // A failed Write prints its error and exits with the file status.
    if (!exporter.Write(out, positions, &error)) {
        std::fprintf(stderr, "kestomir-cli: %s\n", error.c_str());
        return kNumbersExitFile;
    }
    // Problems reported by a finished export go to stderr one per line and make the exit status 1,
    // even though the file was written.
    for (const std::string& problem : exporter.Problems())
        std::fprintf(stderr, "kestomir-cli: %s\n", problem.c_str());
    return exporter.Problems().empty() ? kExitOk : 1;
}

int Stats(const std::vector<std::string>& args, const SNumbersCommandContext& context) {
    // -1 marks an index that was not given.
    long long from = -1, to = -1;
    SCommon common;
    const int parsed =
        ParseArgs(args, context, "stats", {"--from", "--to"}, common,
                  [&](const std::string& option, const std::string& value) {
                      long long v = 0;
                      // Indices run from 0 to 2^40. The conditional picks whether from or to
                      // receives the value.
                      if (!ParseWhole(value, 0, 1LL << 40, v))
                          return context.usage(option + " needs a value index (a whole number from 0)");
                      (option == "--from" ? from : to) = v;
                      return kExitOk;
                  });
    if (parsed != kExitOk) return parsed;
    // Exactly one --lap and one --channel are needed, so two laps or no channel is a usage error
    // here even though ParseArgs accepted them.
    if (common.lapIds.size() != 1 || common.channels.size() != 1)
        return context.usage("stats needs one --lap ID and one --channel NAME");
    // Giving only one of --from and --to is refused.
    if ((from < 0) != (to < 0)) return context.usage("stats needs --from and --to together");
    CRun run(context);
    if (const int status = run.Open(common); status != kExitOk) return status;
    int status = kExitOk;
    const auto lap = run.Load(common.lapIds[0], run.Channels(common)[0], &status);
    if (!lap) return status;
    numbers::SChartRange range;
    // Without --from and --to, the range stays default-built and StatisticsOf receives it
    // unchanged. With them, it becomes a Time range from from to to.
    if (from >= 0) range = {numbers::ERangeKind::Time, from, to};
    const numbers::SRangeStatistics s = numbers::StatisticsOf(*lap, range);
    const int decimals = lap->descriptor.decimals;
    // Each line prints StatisticText's form of the value with the lap descriptor's decimals, then
    // the value with nine significant digits. For an empty optional the NUMBER column stays
    // "*****", and StatisticText alone decides the TEXT column.
    auto line = [&](const char* what, std::optional<double> v) {
        char full[64] = "*****";
        if (v) std::snprintf(full, sizeof full, "%.9g", *v);
        std::printf("%s\t%s\t%s\n", what, numbers::StatisticText(v, decimals).c_str(), full);
    };
    line("minimum", s.minimum);
    line("maximum", s.maximum);
    line("average", s.average);
    // printf output is checked only through the final flush, and a failed flush gives the file
    // status.
    if (std::fflush(stdout) != 0) return kNumbersExitFile;
    return kExitOk;
}

int Report(const std::vector<std::string>& args, const SNumbersCommandContext& context) {
    std::string pdf;
    SCommon common;
    const int parsed = ParseArgs(args, context, "report", {"--pdf"}, common,
                                 [&](const std::string&, const std::string& value) {
                                     pdf = value;
                                     return kExitOk;
                                 });
    if (parsed != kExitOk) return parsed;
    if (pdf.empty()) return context.usage("report needs --pdf FILE");
    CRun run(context);
    if (const int status = run.Open(common); status != kExitOk) return status;
    // laps owns the loaded data, and shown borrows it in the same order: lap by lap, channel by
    // channel within each lap. So two laps and three channels give six entries. laps must outlive
    // the chart and input built from shown.
    std::vector<std::unique_ptr<recording::CLapData>> laps;
    std::vector<const recording::CLapData*> shown;
    for (const int id : common.lapIds)
        for (const std::string& name : run.Channels(common)) {
            int status = kExitOk;
            laps.push_back(run.Load(id, name, &status));
            if (!laps.back()) return status;
            // Each load is tagged with the lap id it came from.
            laps.back()->lapId = id;
            shown.push_back(laps.back().get());
        }
    // Fonts and painting need a Qt application, never a display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so both stay alive in this scope until
    // the application is destroyed.
    int argc = 1;
    char name[] = "kestomir-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // The C numeric locale is set after the application is created, because constructing it can
    // change the process locale.
    common::UseCNumericLocale();
    numbers::SReportInput input;
    // The title is the recording's base file name, converted from Latin-1 to UTF-8.
    input.title = common::Latin1ToUtf8(run.File().BasePath().filename().string());
    // One printed row per loaded lap and channel, in shown's order; the chart draws the same list.
    for (const recording::CLapData* lap : shown) input.rows.push_back(numbers::PrintedRow(*lap, {}));
    numbers::CLapChannelsChart chart(shown);
    input.chart = &chart;
    std::string error;
    if (!numbers::WriteReportPdf(pdf, input, &error)) {
        std::fprintf(stderr, "kestomir-cli: %s\n", error.c_str());
        return kNumbersExitFile;
    }
    // The printed page count is computed from the number of rows, not read back from the PDF.
    std::printf("pages\t%d\n", numbers::PrintPageCount(input.rows.size()));
    return std::fflush(stdout) == 0 ? kExitOk : kNumbersExitFile;
}

}  // namespace

void PrintNumbersUsage(FILE* to) {
    std::fputs(
        "export    Writes laps as delimited text, as the program's text export does: per lap the lap\n"
        "          information (seven lines: date, event, place, vehicle, driver, lap id, lap time), a line "
        "of\n"
        "          channel IDs and one line per value (100 per second), every cell followed by the "
        "separator,\n"
        "          every line ended by CR LF; values as %lf with a decimal point.\n"
        "            --lap ID         a lap id; repeat for more laps (written in lap table order)\n"
        "            --channel NAME   a channel by long name or ID; repeat for more, in that column order\n"
        "                             (default: every channel in the recording's order)\n"
        "            --separator S    semicolon, tab, comma or space (default tab)\n"
        "            --include LIST   lap-info, channel-names, time, separated by commas, or none\n"
        "                             (default all three; time is a first column with the tick)\n"
        "            --out FILE       the text file, replaced whole only when the export succeeds\n"
        "stats     Prints the minimum, maximum and average of one channel over one lap, as the statistics\n"
        "          window computes them, one line each: \"minimum<TAB>TEXT<TAB>NUMBER\", then "
        "\"maximum...\"\n"
        "          and \"average...\". TEXT is the window's text (the channel's decimals, at most 10\n"
        "          characters), NUMBER the value with 9 significant digits; both \"*****\" when the range\n"
        "          holds no value (past the lap's end).\n"
        "            --lap ID --channel NAME\n"
        "            --from X --to Y  the value indices [X, Y) a time chart shows (ticks from the lap\n"
        "                             start); minimum and maximum also take the value before X when X > 0.\n"
        "                             Without them every value of the lap. Y of 0 is the lap's end.\n"
        "report    Writes the printed report of one or more laps as a landscape A4 PDF, without a printer "
        "or\n"
        "          a display: page header, the channels drawn over the lap, and the statistics table (whole\n"
        "          laps); prints \"pages<TAB>COUNT\".\n"
        "            --lap ID         repeat for more laps\n"
        "            --channel NAME   repeat for more (default every channel)\n"
        "            --pdf FILE       the PDF to write\n"
        "          export, stats and report exit with 3 when the recording cannot be read or the output "
        "file\n"
        "          cannot be written, 1 when a lap or channel is not there.\n",
        to);
}

// Any command other than export or stats runs report, so the caller must pass only one of the
// three names.
int NumbersCommand(const std::string& command, const std::vector<std::string>& args,
                   const SNumbersCommandContext& context) {
    if (command == "export") return Export(args, context);
    if (command == "stats") return Stats(args, context);
    return Report(args, context);
}

}  // namespace kestomir::cli
