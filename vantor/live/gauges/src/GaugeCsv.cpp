/*
 * Saves every gauge's recording as CSV text and loads it back. The header is Time followed by the
 * gauge names, and a file is only read if its header matches the one the current gauges would
 * write. CsvText takes its rows and its Time column from the first gauge. ParseCsv only checks and
 * collects numbers into SCsvData. ApplyCsv then empties every gauge, feeds the rows through
 * ApplyValue while the gauges record, and leaves them all playing from sample 0.
 */
#include "vantor/live/gauges/GaugeCsv.h"

#include <charconv>
#include <cmath>

namespace vantor::live {

namespace {

void AppendFixed6(std::string& out, double value) {
    // 400 bytes hold any finite double at six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

// What strtod reads in the C locale, bounded to the field: leading blanks, an optional sign, then
// the longest number; nothing readable gives 0.
double ParseNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    double value = 0.0;
    const char* first = field.data() + i;
    const char* last = field.data() + field.size();
    if (first < last && (*first == '+' || *first == '-')) return 0.0;  // "--1" reads nothing
    // from_chars takes no leading sign, which is why the sign is read above. Example: " -2.5x"
    // reads as -2.5.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // An overflowing number comes back infinite, which ParseCsv refuses.
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

}  // namespace

// With no gauges, the header is just "Time," with no line end.
std::string CsvHeader(const CGaugeSet& gauges) {
    std::string header = "Time,";
    const int n = gauges.Count();
    for (int i = 0; i < n; ++i) {
        header += gauges.Gauge(i)->Look().name;
        header += i + 1 < n ? "," : "\n";
    }
    return header;
}

std::string CsvText(const CGaugeSet& gauges) {
    std::string out = CsvHeader(gauges);
    const int n = gauges.Count();
    if (n == 0) return out;
    const CGauge& first = *gauges.Gauge(0);
    // The first gauge sets the number of rows and supplies every time.
    const int rows = first.SampleCount();
    out.reserve(out.size() + static_cast<std::size_t>(rows) * static_cast<std::size_t>(n + 1) * 12);
    char buffer[32];
    for (int r = 0; r < rows; ++r) {
        // Times are printed as unsigned 32-bit numbers.
        const std::uint32_t time = static_cast<std::uint32_t>(first.TimeAt(r));
        const auto t = std::to_chars(buffer, buffer + sizeof buffer, time);
        out.append(buffer, t.ptr);
        out.push_back(',');
        for (int i = 0; i < n; ++i) {
            const CGauge& gauge = *gauges.Gauge(i);
            const int count = gauge.SampleCount();
            // A shorter recording repeats: with 5 rows and 2 samples, a gauge gives samples 0, 1,
            // 0, 1, 0. A gauge with no samples writes its live value.
            AppendFixed6(out, count > 0 ? gauge.ValueAt(r % count) : gauge.LiveValue());
            out.push_back(i + 1 < n ? ',' : '\n');
        }
    }
    return out;
}

ECsvLoadResult ParseCsv(std::string_view text, const CGaugeSet& gauges, SCsvData& data,
                        std::string& headerRead, std::string& error) {
    // data is reset first, so a refused load leaves it empty or only partly filled.
    data = SCsvData{};
    // One column for the time plus one per gauge.
    data.columns = static_cast<std::size_t>(gauges.Count()) + 1;
    const std::string expected = CsvHeader(gauges);
    std::size_t lineEnd = text.find('\n');
    const std::size_t headerLength = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    const std::string_view header = text.substr(0, headerLength);
    // Text reading turns a CR LF line end into a newline, so a file written in text mode on a system
    // that ends its lines with CR LF has our header; a CR anywhere else is a different header.
    std::string_view compared = header;
    std::string crlfAsNewline;
    if (compared.size() >= 2 && compared.substr(compared.size() - 2) == "\r\n") {
        crlfAsNewline.assign(compared.substr(0, compared.size() - 2));
        crlfAsNewline.push_back('\n');
        compared = crlfAsNewline;
    }
    // Empty text also fails here, since the expected header always starts with "Time,".
    if (compared != expected) {
        // The header shown back to the user is cut to 2047 characters, without its line end.
        std::string_view shown = header.substr(0, std::min<std::size_t>(header.size(), 2047));
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.remove_suffix(1);
        headerRead = std::string(shown);
        return ECsvLoadResult::HeaderMismatch;
    }
    std::size_t pos = headerLength;
    int lineNumber = 1;
    while (pos < text.size()) {
        ++lineNumber;
        lineEnd = text.find('\n', pos);
        const std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        std::string_view line = text.substr(pos, end - pos);
        pos = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        if (line.size() > kMaxCsvLine) {
            error = "line " + std::to_string(lineNumber) + " is too long";
            return ECsvLoadResult::Refused;
        }
        // A CR is removed here only after the length check, so it counts toward the limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<double> row;
        row.reserve(data.columns);
        std::size_t start = 0;
        // Fields past the expected columns are never read, and a short line gives a short row. An
        // empty field reads as 0.
        while (row.size() < data.columns) {
            const std::size_t comma = line.find(',', start);
            const std::string_view field =
                line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            // Only the first 1023 characters of a field are parsed.
            const double value = ParseNumber(field.substr(0, std::min<std::size_t>(field.size(), 1023)));
            if (!std::isfinite(value)) {
                error = "line " + std::to_string(lineNumber) + " holds a number that is not finite";
                return ECsvLoadResult::Refused;
            }
            row.push_back(value);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        // Rows past what the buffers can hold are checked but not kept.
        if (data.rows.size() < static_cast<std::size_t>(kGaugeBufferSize))
            data.rows.push_back(std::move(row));
    }
    // A header with no rows after it is still a valid load.
    return ECsvLoadResult::Ok;
}

void ApplyCsv(CGaugeSet& gauges, const SCsvData& data, std::int64_t nowMs) {
    const int n = gauges.Count();
    for (int i = 0; i < n; ++i) {
        CGauge& gauge = *gauges.Gauge(i);
        // Each gauge is emptied and switched to Record so that ApplyValue stores the rows.
        gauge.Empty();
        gauge.SetPlaybackPosition(0);
        gauge.SetState(EGaugeState::Record, nowMs);
    }
    if (n > 0) {
        CGauge& first = *gauges.Gauge(0);
        for (const auto& row : data.rows) {
            for (std::size_t j = 0; j < row.size(); ++j) {
                if (j == 0) {
                    // The time goes into the first gauge's next slot before column 1 adds that
                    // gauge's value, so time and sample share an index. Once the first gauge is
                    // full, no more times are stored.
                    if (first.SampleCount() < kMaxSamples) {
                        const double t = std::trunc(row[0]);
                        // Clamping before the cast keeps the conversion defined, since a double
                        // outside the int range cannot be cast to int32.
                        const double clamped = std::fmin(std::fmax(t, double(INT32_MIN)), double(INT32_MAX));
                        first.SetTimeAt(first.SampleCount(), static_cast<std::int32_t>(clamped));
                    }
                } else if (static_cast<int>(j) <= n) {
                    // Values go through ApplyValue untimed, so they are clamped to each gauge's
                    // range and stop once that gauge is full.
                    gauges.Gauge(static_cast<int>(j) - 1)->ApplyValue(row[j], false, nowMs);
                }
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        CGauge& gauge = *gauges.Gauge(i);
        gauge.SetPlaybackPosition(0);
        // Play resets each gauge's extremes, and playback starts at the first row.
        gauge.SetState(EGaugeState::Play, nowMs);
    }
}

}  // namespace vantor::live
