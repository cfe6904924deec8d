/*
 * Writes chosen channels of chosen laps to a delimited text file. AppendLapBlock formats one lap:
 * optional information lines, an optional row of channel names, then one row per sample.
 * CTextExport::Write loads the lap table, loads each lap's channels through a replaceable loader,
 * and collects the text in a buffer. The buffer is flushed to an atomic file once it passes one
 * mebibyte and after every lap; the file is committed only if every write succeeded. Channels that
 * fail to load become empty columns, and their messages are kept in problems_.
 */
#include "kestomir/numbers/TextExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/AtomicFile.h"
#include "kestomir/numbers/RecordingTexts.h"

namespace kestomir::numbers {

namespace {

// The flush threshold: one mebibyte.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
// Every line ends in CR LF, whatever the platform.
constexpr const char* kLineEnd = "\r\n";

// "%lf" without the locale: to_chars with six fixed decimals writes the same digits as printf does in the
// C locale, and a float's largest value (46 characters) fits.
void AppendNumber(std::string& out, double v) {
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    // If conversion fails, nothing is appended, so that cell stays empty but keeps its separator.
    if (r.ec == std::errc()) out.append(text, r.ptr);
}

void AppendInteger(std::string& out, long long v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

}  // namespace

// Values outside the enumeration fall back to a tab.
char SeparatorChar(ESeparator separator) {
    switch (separator) {
        case ESeparator::Tab:
            return '\t';
        case ESeparator::Space:
            return ' ';
        case ESeparator::Comma:
            return ',';
        case ESeparator::Semicolon:
            return ';';
    }
    return '\t';
}

// Values outside the enumeration fall back to the tab's label.
const char* SeparatorLabel(ESeparator separator) {
    switch (separator) {
        case ESeparator::Tab:
            return "<TAB>";
        case ESeparator::Space:
            return "<SPACE>";
        case ESeparator::Comma:
            return "Comma <,>";
        case ESeparator::Semicolon:
            return "Semicolon <;>";
    }
    return "<TAB>";
}

void AppendLapBlock(std::string& out, const SLapBlock& block, const STextExportOptions& options,
                    const std::function<void(long lines)>& progress) {
    const char sep = SeparatorChar(options.separator);
    const std::size_t columns = block.channels.size();
    if (options.lapInformation) {
        const SRecordingTexts t = RecordingTexts(block.header);
        // Seven information lines in this order: date, event, place, vehicle, driver, lap number
        // and lap time. Each is repeated once per channel column so that every column carries it.
        const std::string lines[] = {t.date,
                                     t.event,
                                     t.place,
                                     t.vehicle,
                                     t.driver,
                                     std::to_string(block.lapId),
                                     LapTimeText(block.ticks)};
        for (const std::string& text : lines) {
            if (options.timeColumn) {
                // In the time column, information lines carry a '*' as a placeholder.
                out += '*';
                out += sep;
            }
            for (std::size_t c = 0; c < columns; ++c) {
                out += text;
                out += sep;
            }
            out += kLineEnd;
        }
    }
    if (options.channelNames) {
        if (options.timeColumn) {
            out += "T()";
            out += sep;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const recording::CLapData* lap = block.channels[c];
            // The name is the loaded channel's key. A channel that failed to load uses its
            // requested name, or an empty name if none was requested.
            out += lap != nullptr ? lap->key : (c < block.names.size() ? block.names[c] : std::string());
            out += sep;
        }
        out += kLineEnd;
    }
    const recording::CLapData* first = nullptr;
    for (const recording::CLapData* lap : block.channels)
        if (lap != nullptr) {
            first = lap;
            break;
        }
    // Without any loaded channel, the block has only its information and name lines.
    if (first == nullptr) return;
    // The row count comes from the first loaded channel. Shorter channels leave empty cells;
    // samples beyond that count in longer channels are not written.
    const std::size_t rows = std::min(first->Count(), first->values.size());
    // Each channel's usable length, once, so the row loop only compares.
    std::vector<std::size_t> counts(columns, 0);
    for (std::size_t c = 0; c < columns; ++c)
        if (block.channels[c] != nullptr)
            counts[c] = std::min(block.channels[c]->Count(), block.channels[c]->values.size());
    for (std::size_t j = 0; j < rows; ++j) {
        if (options.timeColumn) {
            // The time column holds the row index, starting at 0.
            AppendInteger(out, static_cast<long long>(j));
            out += sep;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            if (j < counts[c]) AppendNumber(out, block.channels[c]->values[j]);
            out += sep;
        }
        out += kLineEnd;
        // Progress is reported every 100 rows with the number of rows written so far, and that
        // callback is also where Write flushes.
        if (progress && (j + 1) % 100 == 0) progress(static_cast<long>(j + 1));
    }
}

// An empty loader is replaced by LoadRecorded.
CTextExport::CTextExport(recording::CDataFile& file, STextExportOptions options, Loader loader)
    : file_(file), options_(std::move(options)), loader_(loader ? std::move(loader) : Loader(LoadRecorded)) {}

std::unique_ptr<recording::CLapData> CTextExport::LoadRecorded(recording::CDataFile& file, int lapId,
                                                               const std::string& name, std::string* error) {
    // The name is looked up as a long name first, then as an id.
    int index = file.GetChannelIndexByLongName(name);
    if (index < 0) index = file.GetChannelIndexById(name);
    std::unique_ptr<recording::CLapData> lap;
    // A name found by neither lookup is still tried by name unless it starts with '@' or '#'.
    if (index >= 0)
        lap = file.LoadLapChannelByIndex(lapId, index);
    else if (name.empty() || (name.front() != '@' && name.front() != '#'))
        lap = file.LoadLapChannelByName(lapId, name);  // the GPS position channels
    // The message names the channel and lap and adds the file's last error when there is one.
    if (!lap && error != nullptr) {
        *error = "Cannot load the channel \"" + name + "\" of lap " + std::to_string(lapId);
        if (!file.LastError().empty()) *error += ": " + file.LastError();
    }
    return lap;
}

bool CTextExport::Write(const std::filesystem::path& path, std::vector<int> lapPositions,
                        std::string* error) {
    // Problems from an earlier call are cleared so that they describe only this export.
    problems_.clear();
    if (!file_.LoadLapTable()) {
        if (error != nullptr) *error = file_.LastError();
        return false;
    }
    // Sorting and removing duplicates writes each lap once, in ascending position, whatever order
    // the caller gave.
    std::sort(lapPositions.begin(), lapPositions.end());
    lapPositions.erase(std::unique(lapPositions.begin(), lapPositions.end()), lapPositions.end());
    common::CAtomicFile out;
    if (!out.Open(path, error)) return false;
    std::string buffer;
    buffer.reserve(kFlushBytes + 4096);
    bool written = true;
    auto flush = [&] {
        if (!buffer.empty() && !out.Write(buffer.data(), buffer.size())) written = false;
        buffer.clear();
    };
    for (const int position : lapPositions) {
        // Positions outside the lap table are skipped silently.
        if (position < 0 || position >= file_.LapCount()) continue;
        const recording::SLapRecord& record = file_.Laps()[static_cast<std::size_t>(position)];
        // The loaded channels live only for this lap's iteration; block keeps raw pointers into
        // them.
        std::vector<std::unique_ptr<recording::CLapData>> loaded;
        SLapBlock block;
        block.header = file_.Header();
        block.lapId = record.LapId();
        block.ticks = record.ticks;
        for (const std::string& name : options_.channels) {
            std::string problem;
            loaded.push_back(loader_(file_, block.lapId, name, &problem));
            // A failed load with no message is not recorded, but its column still stays empty.
            if (!loaded.back() && !problem.empty()) problems_.push_back(problem);
            block.channels.push_back(loaded.back().get());
            block.names.push_back(name);
        }
        AppendLapBlock(buffer, block, options_, [&](long lines) {
            // Because this check runs only every 100 rows, the buffer can pass the threshold by up
            // to 100 rows before it is flushed.
            if (buffer.size() >= kFlushBytes) flush();
            if (progress_) {
                char text[48];
                std::snprintf(text, sizeof text, "Lines %ld", lines);
                progress_(text);
            }
        });
        flush();
        if (progress_) progress_("Export finished");
        // After a failed write, no further laps are formatted.
        if (!written) break;
    }
    flush();
    if (!written) {
        // After a failed write, the file is discarded rather than committed.
        out.Discard();
        if (error != nullptr) *error = "Cannot write " + path.string();
        return false;
    }
    return out.Commit(error);
}

}  // namespace kestomir::numbers
