/*
 * Turns catalog records into plot descriptions and writes, from a chosen list of names, a Lua page
 * script that sets up scope channels and appends a reading on each period. CPlotSelection keeps
 * the plots, the names still available and the names selected. Open seeds it from the named
 * channels, Select and Deselect move names between the two lists, and EditValues and ApplyEdit
 * read and rewrite a plot's range and decimals, which are kept as text.
 */
#include "vantor/live/scope/PlotScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "vantor/live/GeneratedScript.h"

namespace vantor::live {

namespace {

// Every generated line ends in CR LF.
constexpr const char* kEol = "\r\n";

// A lowercase copy for case-insensitive compare and sort; bytes go through unsigned char because
// tolower on a negative char is undefined.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Skips spaces, tabs and one '+', which from_chars rejects; anything after the number is ignored,
// and a failure or an infinite or NaN value gives 0. E.g. " +2.5x" gives 2.5 and "abc" gives 0.
double NumberOr0(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    (void)ptr;
    return value;
}

std::string Printf2(const char* format, double a, double b) {
    char text[700];
    // snprintf truncates at the buffer size instead of overflowing it.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

SPlotData PlotFromRecord(const SCatalogRecord& r) {
    // Record fields 0 to 5, then 8 and 9, fill SPlotData in member order; fields 6 and 7 are not
    // read.
    return SPlotData{r[0], r[1], r[2], r[3], r[4], r[5], r[8], r[9]};
}

std::vector<SPlotData> PlotsFromCatalog(const std::vector<SCatalogRecord>& records) {
    std::vector<SPlotData> plots;
    plots.reserve(records.size());
    for (const SCatalogRecord& r : records) plots.push_back(PlotFromRecord(r));
    return plots;
}

const SPlotData* FindPlot(const std::vector<SPlotData>& plots, const std::string& name) {
    // Exact, case-sensitive match; the first plot of that name wins.
    for (const SPlotData& p : plots)
        if (p.name == name) return &p;
    return nullptr;
}

std::string GenerateScopeScript(const std::string& pageName, const std::vector<std::string>& selected,
                                const std::vector<SPlotData>& plots) {
    // Only as many names as there are plot colours get a channel. The channel number is the name's
    // position in selected, so an unknown name leaves its number unused; e.g. {A, X, B} with X
    // unknown puts A on 0 and B on 2.
    const std::size_t n = std::min(selected.size(), kPlotColours.size());
    std::vector<std::pair<std::size_t, const SPlotData*>> entries;
    for (std::size_t i = 0; i < n; ++i)
        if (const SPlotData* p = FindPlot(plots, selected[i])) entries.emplace_back(i, p);

    std::string s;
    const auto line = [&s](const std::string& text) {
        s += text;
        s += kEol;
    };
    line("function Name()");
    line("\treturn " + LuaQuoted(pageName));
    line("end");
    line("");
    line("function setup()");
    line("");
    line("\tscope.Reset();");
    for (const auto& [i, p] : entries) {
        const std::string channel = std::to_string(i);
        line("\tscope.SetPlotColour(" + std::string(kPlotColours[i]) + "," + channel + ")");
        line("\tscope.SetName(" + channel + ", " + LuaQuoted(p->name) + ")");
        // The range text goes in as stored, so it must already read as "min,max".
        line("\tscope.SetRange(" + p->range + "," + p->decimals + "," + channel + ")");
        line("\t" + p->setupStatement);
        line("");
    }
    line("end");
    line("");
    line("function Periodic()");
    line("");
    line("\tvalBatt=ReceiveData(64,2)");
    // All reads and appends run only inside this valBatt condition, and every read statement comes
    // before any Append.
    line("\tif valBatt > 284 then");
    line("");
    for (const auto& [i, p] : entries) line("\t" + p->readStatement);
    line("");
    for (const auto& [i, p] : entries)
        line("\tscope.Append(" + p->valueVariable + "," + std::to_string(i) + ")");
    line("");
    line("\tend");
    line("");
    line("end");
    return s;
}

SPlotEdit EditValuesOf(const SPlotData& plot) {
    SPlotEdit edit;
    const std::string_view range = plot.range;
    const std::size_t comma = range.find(',');
    edit.minimum = NumberOr0(range.substr(0, comma));
    edit.maximum = comma == std::string_view::npos ? 0 : NumberOr0(range.substr(comma + 1));
    edit.decimals = std::clamp(static_cast<int>(NumberOr0(plot.decimals)), 0, 2);
    return edit;
}

void ApplyEditValues(SPlotData& plot, const SPlotEdit& edit) {
    // %f writes six decimals; e.g. -5.5 and 20 become "-5.500000,20.000000".
    plot.range = Printf2("%f,%f", edit.minimum, edit.maximum);
    plot.decimals = std::to_string(edit.decimals);
}

// Every plot name starts as available. Each named channel is appended to selected even without a
// matching plot, its first case-insensitive match leaves available, and the plot of exactly that
// name takes the channel's range and decimals.
void CPlotSelection::Open(std::vector<SPlotData> plots, const std::vector<SChannelInfo>& namedChannels) {
    plots_ = std::move(plots);
    available_.clear();
    selected_.clear();
    for (const SPlotData& p : plots_) available_.push_back(p.name);
    for (const SChannelInfo& channel : namedChannels) {
        selected_.push_back(channel.name);
        const std::string key = Lower(channel.name);
        const auto it = std::find_if(available_.begin(), available_.end(),
                                     [&](const std::string& a) { return Lower(a) == key; });
        if (it != available_.end()) available_.erase(it);
        for (SPlotData& p : plots_) {
            if (p.name != channel.name) continue;
            p.range = Printf2("%f,%f", channel.minimum, channel.maximum);
            p.decimals = std::to_string(channel.decimals);
            break;
        }
    }
    SortAvailable();
}

void CPlotSelection::SortAvailable() {
    // Case-insensitive; stable, so names differing only in case keep their order.
    std::stable_sort(available_.begin(), available_.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
}

// Exact match only; false when the name is not available. Appending keeps selected in the order of
// choice, which sets the channel numbers.
bool CPlotSelection::Select(const std::string& name) {
    const auto it = std::find(available_.begin(), available_.end(), name);
    if (it == available_.end()) return false;
    available_.erase(it);
    selected_.push_back(name);
    return true;
}

bool CPlotSelection::Deselect(const std::string& name) {
    const auto it = std::find(selected_.begin(), selected_.end(), name);
    if (it == selected_.end()) return false;
    selected_.erase(it);
    // A deselected name returns to available, which is sorted again.
    available_.push_back(name);
    SortAvailable();
    return true;
}

std::optional<SPlotEdit> CPlotSelection::EditValues(const std::string& name) const {
    if (const SPlotData* p = FindPlot(plots_, name)) return EditValuesOf(*p);
    return std::nullopt;
}

void CPlotSelection::ApplyEdit(const std::string& name, const SPlotEdit& edit) {
    // Every plot of that name is changed; an unknown name changes nothing.
    for (SPlotData& p : plots_)
        if (p.name == name) ApplyEditValues(p, edit);
}

}  // namespace vantor::live
