#pragma once
// What the dialogs "Select Gauges from Library" and "Edit Gauge Properties" hold, without windows:
// the catalog (brought up to date from the page's gauges), the available and selected names, the
// values one gauge's edit shows and how they go back into its record, and the save that writes
// the page script.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "vantor/live/CatalogFile.h"
#include "vantor/live/gauges/GaugeSet.h"

namespace vantor::live {

class CGaugeSelection {
  public:
    // The catalog as read; the page's gauges (in index order) become the selected entries, take
    // their available entry away (names compared ignoring case) and refresh the record of their
    // exact name from what they show.
    CGaugeSelection(std::vector<SCatalogRecord> catalog, const CGaugeSet& gauges);

    const std::vector<std::string>& Available() const { return available_; }  // sorted
    const std::vector<std::string>& Selected() const { return selected_; }    // in selection order
    std::vector<SCatalogRecord>& Catalog() { return catalog_; }
    const std::vector<SCatalogRecord>& Catalog() const { return catalog_; }

    // "-->": the available entry at index to the end of the selected list. "<--": back.
    void Select(int availableIndex);
    void Deselect(int selectedIndex);

    std::string Script(const std::string& pageName) const;
    // Writes the script over the page script, checked and atomically; false with the reason when
    // nothing was written.
    bool Save(const std::string& pageName, const std::filesystem::path& scriptPath, std::string* error) const;

  private:
    void SortAvailable();
    std::vector<SCatalogRecord> catalog_;
    std::vector<std::string> available_;
    std::vector<std::string> selected_;
};

// The values of "Edit Gauge Properties" for one record.
struct SGaugeEditValues {
    std::string name;
    int rangeDecimals = 0;
    int valueDecimals = 0;
    // Lower Min., Lower Max., Middle Min., Middle Max., Upper Min., Upper Max.
    std::array<double, 6> bands{};
    // The bands field held six numbers; when it did not, a save keeps the record's range.
    bool bandsRead = false;
};

inline constexpr double kBandLimit = 10000.0;
inline constexpr int kMaxEditDecimals = 2;

SGaugeEditValues EditValuesFromRecord(const SCatalogRecord& record);
// Save of the edit dialog: range from the smallest Min. and the largest Max., bands in dialog
// order, both with the range decimals (1 or 2, else none); decimals as "%d". bandsEdited: the user
// changed a band value (then the range follows the bands even when the record's did not parse).
void ApplyEditValues(SCatalogRecord& record, const SGaugeEditValues& values, bool bandsEdited);

// The spin step and display decimals of the band values for the text of the range-decimals box:
// 0.1 when it reads exactly "1", else 1; the decimals are its integer clamped to 0..15.
double BandSpinStep(const std::string& rangeDecimalsText);
int BandDisplayDecimals(const std::string& rangeDecimalsText);

}  // namespace vantor::live
