/*
 * Converts a recorder's frames to comma-separated text and reads such text back into it. Saving
 * writes a "Time" header plus one column per active, named channel, then one row per recorded
 * frame with its time and each saved channel's value. Loading reads line by line through a bounded
 * line reader and maps header columns onto the recorder's currently named channels in channel
 * order. It then parses every data row strictly, and only after the whole file passes does it hand
 * the times and values to ReplaceFrames, so a failed load leaves the recorder untouched.
 */
#include "vantor/live/scope/ScopeCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"

namespace vantor::live {

// Active is set by Append and by ReplaceFrames; an unnamed channel is left out because loading
// matches columns back to channels by name.
bool IsSavedChannel(const SScopeChannel& channel) { return channel.active && !channel.name.empty(); }

std::string ScopeCsvText(const CScopeRecorder& recorder) {
    // Channel numbers of the saved columns, kept so each row lists its values in the same order as
    // the header.
    std::vector<int> saved;
    std::string text = "Time";
    for (int c = 0; c < kScopeChannels; ++c) {
        if (!IsSavedChannel(recorder.Channel(c))) continue;
        saved.push_back(c);
        text += ",";
        text += recorder.Channel(c).name;
    }
    text += "\n";
    char number[400];
    for (int f = 0; f < recorder.Count(); ++f) {
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(recorder.Time(f)));
        text += number;
        for (int c : saved) {
            // Example: a frame at time 120 with one saved channel holding 1.5 becomes
            // "120,1.500000", since %f always writes six decimals.
            std::snprintf(number, sizeof number, ",%f", recorder.Value(c, f));
            text += number;
        }
        text += "\n";
    }
    return text;
}

bool SaveScopeCsv(const CScopeRecorder& recorder, std::filesystem::path& path, std::string* error) {
    // A file name that already contains ".csv" anywhere is kept as is; otherwise the extension is
    // appended, and the caller's path changes too because it is taken by reference.
    if (path.filename().string().find(".csv") == std::string::npos) path += ".csv";
    return common::WriteFileAtomically(path, ScopeCsvText(recorder), error);
}

namespace {

class CLineReader {
  public:
    explicit CLineReader(std::istream& in) : in_(in) {}
    // False at the end of the input or for a line that is too long (tooLong set).
    bool Next(std::string& line) {
        line.clear();
        char c;
        bool any = false;
        while (in_.get(c)) {
            any = true;
            if (c == '\n') break;
            // The limit is checked before storing a character, so a line of exactly kMaxCsvLine
            // characters is accepted, and one more stops reading in the middle of the line.
            if (line.size() >= kMaxCsvLine) {
                tooLong = true;
                return false;
            }
            line.push_back(c);
        }
        // One trailing carriage return is stripped, so files with CRLF endings parse the same as
        // LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // True whenever anything was consumed, so an empty line reads as an empty string rather
        // than the end, and a last line without a newline is still returned.
        return any;
    }
    bool tooLong = false;

  private:
    std::istream& in_;
};

// Always returns at least one field: an empty line gives one empty field and "a,,b" gives "a", "",
// "b". The views point into line, so it must outlive the result.
std::vector<std::string_view> SplitCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Caps a header field echoed in an error message at kMaxCsvHeaderField characters.
std::string Shown(std::string_view field) { return std::string(field.substr(0, kMaxCsvHeaderField)); }

bool LoadFrom(CScopeRecorder& recorder, std::istream& in, std::string* message) {
    auto fail = [message](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    CLineReader reader(in);
    std::string header;
    // An empty input is treated as an empty header, which then fails the Time check below with an
    // empty name.
    if (!reader.Next(header)) {
        if (reader.tooLong) return fail(kScopeCsvFirstColumnText + std::string("(a line too long)"));
        header.clear();
    }
    const std::vector<std::string_view> names = SplitCommas(header);
    // names[0] always exists because SplitCommas never returns an empty vector.
    if (names[0] != "Time") return fail(kScopeCsvFirstColumnText + Shown(names[0]));
    // Columns to channels: each named channel in order takes the next column when the names agree.
    std::vector<int> channels;
    std::size_t next = 1;
    for (int c = 0; c < kScopeChannels && next < names.size(); ++c) {
        const std::string& name = recorder.Channel(c).name;
        if (name.empty()) continue;
        // Example: channels 0 "Rpm" and 2 "Map" with header "Time,Map" give channels {2}; with
        // "Time,Map,Rpm", "Rpm" is never reached again after Map matched, so it is left over and
        // the load fails.
        if (names[next] == name) {
            channels.push_back(c);
            ++next;
        }
    }
    // A column left over after every channel was tried is an error that names the first unmatched
    // column.
    if (next < names.size()) return fail(kScopeCsvColumnText + Shown(names[next]));

    std::vector<std::uint32_t> times;
    std::vector<double> values;
    std::string line;
    int lineNumber = 1;
    // Reading stops without error after kScopeFrames frames; any remaining lines are ignored.
    while (times.size() < static_cast<std::size_t>(kScopeFrames) && reader.Next(line)) {
        ++lineNumber;
        // A blank line or one not starting with a digit ends the data without error, so text after
        // the frames is allowed.
        if (line.empty() || line[0] < '0' || line[0] > '9') break;
        const std::vector<std::string_view> fields = SplitCommas(line);
        const auto bad = [&] {
            return fail("Line " + std::to_string(lineNumber) + " of the file is not a scope frame.");
        };
        // Each row needs exactly one value per matched channel after the time.
        if (fields.size() != channels.size() + 1) return bad();
        std::uint64_t time = 0;
        const char* end = fields[0].data() + fields[0].size();
        auto [ptr, ec] = std::from_chars(fields[0].data(), end, time);
        // The time must be a whole unsigned number that fills the field and fits in 32 bits.
        if (ec != std::errc() || ptr != end || time > std::numeric_limits<std::uint32_t>::max()) return bad();
        times.push_back(static_cast<std::uint32_t>(time));
        for (std::size_t k = 1; k < fields.size(); ++k) {
            double value = 0;
            const char* vend = fields[k].data() + fields[k].size();
            auto [vptr, vec] = std::from_chars(fields[k].data(), vend, value);
            // from_chars must consume the whole field, and infinities and NaN are rejected.
            if (vec != std::errc() || vptr != vend || !std::isfinite(value)) return bad();
            values.push_back(value);
        }
    }
    // The too-long line was never counted by the loop, hence the +1.
    if (reader.tooLong) return fail("Line " + std::to_string(lineNumber + 1) + " of the file is too long.");
    // Reached only when every row parsed, so the recorder changes all at once.
    recorder.ReplaceFrames(times, channels, values);
    return true;
}

}  // namespace

bool LoadScopeCsvText(CScopeRecorder& recorder, const std::string& text, std::string* message) {
    std::istringstream in(text);
    return LoadFrom(recorder, in, message);
}

bool LoadScopeCsv(CScopeRecorder& recorder, const std::filesystem::path& path, std::string* message) {
    std::error_code ec;
    // Directories and missing paths are refused before opening; the error_code overload keeps
    // is_regular_file from throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (message) *message = "Cannot read " + path.string() + ": not a regular file.";
        return false;
    }
    // Binary mode keeps carriage returns, which the line reader removes itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (message) *message = "Cannot open " + path.string() + ".";
        return false;
    }
    return LoadFrom(recorder, in, message);
}

}  // namespace vantor::live
