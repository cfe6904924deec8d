/*
 * Keeps the two name lists behind a gauge-picking dialog, along with a private copy of the catalog
 * records. One list holds the catalog names not yet on the page, always sorted; the other holds
 * the page's gauges in display order. The constructor seeds both lists from the catalog and the
 * live gauge set, and Select and Deselect move one name between them by index. Script and Save
 * turn the selected names and the catalog into page script text. The free functions turn a
 * record's text fields into the numbers an edit dialog shows, write edited numbers back, and give
 * the step and decimals for band boxes.
 */
#include "vantor/live/gauges/GaugeSelection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "vantor/live/GeneratedScript.h"
#include "vantor/live/gauges/DialGeometry.h"
#include "vantor/live/gauges/GaugeScript.h"

namespace vantor::live {

namespace {

// Compares byte by byte, folding only ASCII A–Z to lower case; all other bytes must match exactly,
// and strings of different length never match.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// The C library's decimal conversion in the C locale: leading blanks, a sign, the longest number;
// nothing readable is 0.
double ToDouble(std::string_view text) {
    // Example: "  -2.5x" skips two blanks, takes the minus, reads 2.5 and stops at x, giving -2.5;
    // "inf", "nan" and out-of-range text give 0 because the conversion must succeed and the result
    // must be finite.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

// Skips blanks and reads a decimal integer; text that does not then start with a digit or '-', or
// that overflows a long long, gives 0, and clamping to ±1,000,000 keeps the cast to int in range.
int ToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc()) return 0;
    return static_cast<int>(std::clamp<long long>(value, -1000000, 1000000));
}

}  // namespace

CGaugeSelection::CGaugeSelection(std::vector<SCatalogRecord> catalog, const CGaugeSet& gauges)
    : catalog_(std::move(catalog)) {
    for (const SCatalogRecord& record : catalog_) available_.push_back(record[kFieldName]);
    SortAvailable();
    for (int i = 0; i < gauges.Count(); ++i) {
        const SGaugeLook& look = gauges.Gauge(i)->Look();
        selected_.push_back(look.name);
        // The match ignores case and removes only the first matching name, so a catalog holding
        // the same name twice keeps one copy available.
        const auto it = std::find_if(available_.begin(), available_.end(), [&look](const std::string& name) {
            return EqualIgnoringCase(name, look.name);
        });
        if (it != available_.end()) available_.erase(it);
        // Here the name must match exactly; the first such record takes the gauge's current look,
        // so a script written later reflects what the page shows.
        for (SCatalogRecord& record : catalog_) {
            if (record[kFieldName] == look.name) {
                RefreshRecordFromGauge(record, look);
                break;
            }
        }
    }
}

// Ordering is plain std::string comparison, so upper-case names sort before lower-case ones.
void CGaugeSelection::SortAvailable() { std::stable_sort(available_.begin(), available_.end()); }

// Out-of-range indices do nothing. The name goes to the end of the selected list, the order later
// passed to the script generator; erasing keeps the available list sorted without a re-sort.
void CGaugeSelection::Select(int availableIndex) {
    if (availableIndex < 0 || availableIndex >= static_cast<int>(available_.size())) return;
    selected_.push_back(available_[static_cast<std::size_t>(availableIndex)]);
    available_.erase(available_.begin() + availableIndex);
}

void CGaugeSelection::Deselect(int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(selected_.size())) return;
    available_.push_back(selected_[static_cast<std::size_t>(selectedIndex)]);
    selected_.erase(selected_.begin() + selectedIndex);
    // The returned name was appended at the end, so the re-sort puts it back in its sorted place.
    SortAvailable();
}

std::string CGaugeSelection::Script(const std::string& pageName) const {
    return GenerateGaugeScript(pageName, selected_, catalog_);
}

bool CGaugeSelection::Save(const std::string& pageName, const std::filesystem::path& scriptPath,
                           std::string* error) const {
    return WritePageScript(scriptPath, Script(pageName), error);
}

SGaugeEditValues EditValuesFromRecord(const SCatalogRecord& record) {
    SGaugeEditValues values;
    values.name = record[kFieldName];
    // Unreadable text reads as 0; the clamp keeps decimals inside the range the edit dialog's spin
    // boxes accept.
    values.rangeDecimals = std::clamp(ToInt(record[kFieldRangeDecimals]), 0, kMaxEditDecimals);
    values.valueDecimals = std::clamp(ToInt(record[kFieldValueDecimals]), 0, kMaxEditDecimals);
    const std::string& bands = record[kFieldBands];
    // Bands are read only when the text has exactly five commas, so six fields; otherwise they
    // keep their defaults and bandsRead stays false.
    if (std::count(bands.begin(), bands.end(), ',') == 5) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < values.bands.size(); ++i) {
            // For the last field find returns npos and substr runs to the end; e.g.
            // "0,10,10,20,20,30" gives 0, 10, 10, 20, 20, 30, each clamped to ±kBandLimit.
            const std::size_t comma = bands.find(',', start);
            const std::string_view field = std::string_view(bands).substr(
                start, comma == std::string::npos ? std::string::npos : comma - start);
            values.bands[i] = std::clamp(ToDouble(field), -kBandLimit, kBandLimit);
            start = comma + 1;
        }
        values.bandsRead = true;
    }
    return values;
}

void ApplyEditValues(SCatalogRecord& record, const SGaugeEditValues& values, bool bandsEdited) {
    // Only 1 or 2 range decimals are honoured when formatting; 0 and anything above 2 write whole
    // numbers.
    const int decimals = values.rangeDecimals == 1 ? 1 : values.rangeDecimals == 2 ? 2 : 0;
    const auto& b = values.bands;
    // Without parsed bands or a user change, the record's band and range fields stay as they were.
    if (values.bandsRead || bandsEdited) {
        // The range runs from the smallest minimum (fields 0, 2, 4) to the largest maximum (1, 3,
        // 5); with bands 0,10,10,20,20,30 and one decimal it covers 0 to 30 written with one
        // decimal.
        const double low = std::min({b[0], b[2], b[4]});
        const double high = std::max({b[1], b[3], b[5]});
        record[kFieldRange] = FormatFixed(low, decimals) + "," + FormatFixed(high, decimals);
        std::string bands;
        for (double v : b) {
            if (!bands.empty()) bands += ',';
            bands += FormatFixed(v, decimals);
        }
        record[kFieldBands] = bands;
    }
    // Both decimal fields are written back even when the bands are not.
    record[kFieldRangeDecimals] = std::to_string(values.rangeDecimals);
    record[kFieldValueDecimals] = std::to_string(values.valueDecimals);
}

// Only the exact text "1" gives a 0.1 step; "0", "2" or anything else steps by 1.
double BandSpinStep(const std::string& rangeDecimalsText) { return rangeDecimalsText == "1" ? 0.1 : 1.0; }

int BandDisplayDecimals(const std::string& rangeDecimalsText) {
    // Unreadable text shows 0 decimals, and large values stop at 15.
    return std::clamp(ToInt(rangeDecimalsText), 0, 15);
}

}  // namespace vantor::live
