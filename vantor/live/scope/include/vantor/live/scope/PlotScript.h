#pragma once
// The plot library of custom scope pages and the page script made from it: each selected plot
// becomes one scope channel (its place in the selection), coloured from a fixed list.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "vantor/live/CatalogFile.h"

namespace vantor::live {

// Catalog fields 0-5, 8 and 9: name, unit, gauge variable, value variable, range ("min,max"),
// decimals, read statement (in Periodic), setup statement (in setup).
struct SPlotData {
    std::string name;
    std::string unit;
    std::string gaugeVariable;
    std::string valueVariable;
    std::string range;
    std::string decimals;
    std::string readStatement;
    std::string setupStatement;
};

SPlotData PlotFromRecord(const SCatalogRecord& record);
// The plot records of a catalog, in catalog order.
std::vector<SPlotData> PlotsFromCatalog(const std::vector<SCatalogRecord>& records);

// The colours pasted into scope.SetPlotColour, by channel; also the most plots a script gets.
inline constexpr std::array<const char*, 34> kPlotColours = {
    "0x0000ff", "0x00ffff", "0xffffff", "0xff00ff", "0x00ff00", "0xffff00", "0xaff000",
    "0xffaa0f", "0xff00a0", "0xa0a0a0", "0x0fa0a0", "0x520fa0", "0xC0ff00", "0x2020ff",
    "0x007ACC", "0xB064AB", "0xC9DEF5", "0xFFE8A6", "0xE5C365", "0x0097FB", "0xEEEEF2",
    "0x008a00", "0xFF6666", "0xE5CCFF", "0xCCFFE5", "0xFFCCFF", "0xE5FFCC", "0xCCE5FF",
    "0xFF6666", "0xFF33FF", "0x8033FF", "0xFF3380", "0x3362FF", "0xFF62BF"};

// The first plot of the catalog with exactly this name, or null.
const SPlotData* FindPlot(const std::vector<SPlotData>& plots, const std::string& name);

// The scope page script for the selected plot names (in order) of a page: entry i is channel i and
// contributes only when a plot has exactly its name; entries past the colour list are left out.
// Lines end with CR LF.
std::string GenerateScopeScript(const std::string& pageName, const std::vector<std::string>& selected,
                                const std::vector<SPlotData>& plots);

// What the edit dialog shows and changes of one plot: its range and decimals (0-2).
struct SPlotEdit {
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
};
// Reads the range "min,max" and the decimals of a plot (texts that are not numbers read as 0). The
// range keeps its fractions.
SPlotEdit EditValuesOf(const SPlotData& plot);
// Writes them back: range "%f,%f", decimals "%d".
void ApplyEditValues(SPlotData& plot, const SPlotEdit& edit);

// The state of the "Select scope plots from Library" dialog: the plot library, the Available list
// (sorted) and the Selected list (in order).
class CPlotSelection {
  public:
    struct SChannelInfo {
        std::string name;
        double minimum = 0;
        double maximum = 0;
        int decimals = 0;
    };
    // Named channels of the page, in channel order, become the Selected list and refresh their plots.
    void Open(std::vector<SPlotData> plots, const std::vector<SChannelInfo>& namedChannels);

    const std::vector<std::string>& Available() const { return available_; }
    const std::vector<std::string>& Selected() const { return selected_; }
    const std::vector<SPlotData>& Plots() const { return plots_; }

    // "-->": an Available entry to the end of Selected. "<--": a Selected entry back to Available.
    bool Select(const std::string& name);
    bool Deselect(const std::string& name);
    // Edit: the values of the first plot with that name; Apply writes to every plot with that name.
    std::optional<SPlotEdit> EditValues(const std::string& name) const;
    void ApplyEdit(const std::string& name, const SPlotEdit& edit);

    std::string Script(const std::string& pageName) const {
        return GenerateScopeScript(pageName, selected_, plots_);
    }

  private:
    void SortAvailable();
    std::vector<SPlotData> plots_;
    std::vector<std::string> available_;
    std::vector<std::string> selected_;
};

}  // namespace vantor::live
