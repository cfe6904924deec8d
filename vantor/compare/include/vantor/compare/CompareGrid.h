#pragma once
// One side of a compare: the collected CSV text read into cells as the result grids show them.
// Fields end at a comma and rows at a line feed; a field with no letter and no byte of 128 or more
// is numeric, any other is text, and the only field of a row is drawn bold. The row after the
// last line feed is part of the grid (it is empty in the usual case).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::compare {

struct SCompareCell {
    std::string text;
    bool numeric = false;
};

class CCompareGrid {
  public:
    // Longer fields are cut to this many bytes.
    static constexpr std::size_t kMaxField = 511;

    void Parse(std::string_view text);
    void Clear();

    int Rows() const { return static_cast<int>(rows_.size()); }
    int Columns() const { return columns_; }
    // Cells of a row (a row may have fewer cells than Columns()).
    int RowCells(int row) const;
    // A missing cell reads as empty text.
    const std::string& Text(int row, int column) const;
    bool Numeric(int row, int column) const;
    // The row holds exactly one field.
    bool Bold(int row) const;

  private:
    const SCompareCell* Cell(int row, int column) const;
    std::vector<std::vector<SCompareCell>> rows_;
    int columns_ = 0;
};

bool IsNumericField(std::string_view field);

}  // namespace vantor::compare
