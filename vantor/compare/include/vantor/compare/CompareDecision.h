#pragma once
// Which cells of two compare grids differ and which rows are shown. The decision runs over the full
// extent of both grids (a missing cell counts as empty text), so two calibrations that differ only
// in rows or columns one grid lacks are never reported identical.
#include <cstdint>
#include <string>
#include <vector>

#include "vantor/compare/CompareGrid.h"

namespace vantor::compare {

class CCompareDecision {
  public:
    // Background of a differing cell (0x00BBGGRR).
    static constexpr std::uint32_t kDifferenceColour = 0x006464FF;

    // Rows without differences are hidden unless showAll; a section title (a row whose first cell
    // holds text) stays shown only when a difference follows it before the next row that begins
    // with a text cell.
    static CCompareDecision Decide(const CCompareGrid& left, const CCompareGrid& right, bool showAll);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int Differences() const { return differences_; }
    bool RowShown(int row) const { return shown_[static_cast<std::size_t>(row)] != 0; }
    bool Differs(int row, int column) const {
        return differs_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                        static_cast<std::size_t>(column)] != 0;
    }

    // The saved comparison (the window's "Save CSV" and vantor-cli compare --csv): every shown row,
    // each cell the left text when both are equal, else "left != right", separated by commas, each
    // row ended by lineEnd. A last row and a last column empty in both grids (the row after the
    // final line feed, the field after the trailing commas) are left out.
    std::string CsvText(const CCompareGrid& left, const CCompareGrid& right,
                        const std::string& lineEnd = "\r\n") const;

  private:
    int rows_ = 0;
    int columns_ = 0;
    int differences_ = 0;
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> differs_;
};

}  // namespace vantor::compare
