#pragma once
// A page's recording as a CSV file: a header "Time,<name>,<name>..." and one row per sample of
// gauge 0 with its time offset and every gauge's value. Numbers are written and read in the C
// locale whatever the user's locale is.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vantor/live/gauges/GaugeSet.h"

namespace vantor::live {

// The header line, newline included, exactly as a save writes it.
std::string CsvHeader(const CGaugeSet& gauges);

// The whole file for the samples the gauges hold, read without changing them: row r has gauge 0's
// time at r (0 past its samples) and each gauge's sample r (wrapping after its own last sample;
// a gauge without samples gives its live value).
std::string CsvText(const CGaugeSet& gauges);

// A parsed file: the rows' numbers, as many per row as the file had up to 1 + gauge count.
struct SCsvData {
    std::size_t columns = 0;
    std::vector<std::vector<double>> rows;
};

enum class ECsvLoadResult { Ok, HeaderMismatch, Refused };

// Checks the header against the gauges and reads the rows. HeaderMismatch gives the first line
// (without its newline) in headerRead; Refused (a non-finite number, a line beyond the bound) says
// why in error. Columns past the page's gauges are ignored.
ECsvLoadResult ParseCsv(std::string_view text, const CGaugeSet& gauges, SCsvData& data,
                        std::string& headerRead, std::string& error);

// Empties the created gauges, records the rows into them (gauge 0 carries the times) and leaves
// every created gauge playing from its first sample.
void ApplyCsv(CGaugeSet& gauges, const SCsvData& data, std::int64_t nowMs);

// The longest line a load accepts.
inline constexpr std::size_t kMaxCsvLine = 64 * 1024;
// Bigger files than this are no recording of 32 gauges.
inline constexpr std::uintmax_t kMaxCsvBytes = 512ull * 1024 * 1024;

}  // namespace vantor::live
