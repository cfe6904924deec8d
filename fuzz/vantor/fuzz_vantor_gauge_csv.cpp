// Arbitrary text loaded as a gauges page's recording: the CSV file a user picks may be anything. The
// page has two named gauges, so the header check and every row field are parsed; a load that succeeds
// is applied, saved again, and the saved file must load back.
#include <cstdint>
#include <string>
#include <string_view>

#include "vantor/live/gauges/GaugeCsv.h"

namespace {

void MakePage(vantor::live::CGaugeSet& set) {
    set.NewGauge();
    set.NewGauge();
    set.Gauge(0)->Look().name = "Speed";
    set.Gauge(0)->SetRange(0, 300);
    set.Gauge(1)->Look().name = "Temp";
    set.Gauge(1)->SetRange(-40, 150);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor::live;
    CGaugeSet set;
    MakePage(set);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SCsvData parsed;
    std::string header, error;
    if (ParseCsv(text, set, parsed, header, error) != ECsvLoadResult::Ok) return 0;
    ApplyCsv(set, parsed, 1000);
    const std::string saved = CsvText(set);
    CGaugeSet again;
    MakePage(again);
    SCsvData reparsed;
    if (ParseCsv(saved, again, reparsed, header, error) != ECsvLoadResult::Ok) __builtin_trap();
    return 0;
}
