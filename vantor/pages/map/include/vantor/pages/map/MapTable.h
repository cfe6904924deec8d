#pragma once
// What a map script declares about its table (geometry, memory place, conversion limits, axes)
// and what the grid shows of it (display values, bold marks, colours, hidden rows and columns,
// the alternative values). Rows and columns here are data indices (0 = first data row/column)
// unless a name says "grid".
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::pages {

class CMapTable {
  public:
    // Scripts are untrusted: larger geometries are cut to these.
    static constexpr int kMaxRows = 256;
    static constexpr int kMaxColumns = 256;
    static constexpr int kDefaultRowHeight = 20;
    static constexpr int kDefaultColumnWidth = 50;

    // Back to an empty table (a page reload).
    void Reset();

    void SetRows(int rows);
    void SetColumns(int columns);
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int CellCount() const { return rows_ * columns_; }

    void SetMapPtr(std::uint32_t address) { mapPtr_ = address; }
    std::uint32_t MapPtr() const { return mapPtr_; }
    // 0 byte, 1 word, 2 double word; anything else is kept and treated as byte.
    void SetMapType(int type) { mapType_ = type; }
    int MapType() const { return mapType_; }
    int ElementSize() const;
    // 1, 5, 6, 7 are kept, anything else is the general format (0).
    void SetNumType(int type);
    int NumType() const { return numType_; }

    // Raw limits. Until the script sets one, the element type's own range applies.
    void SetMin(double value);
    void SetMax(double value);
    double Min() const;
    double Max() const;
    double Clamp(double raw) const;

    void SetColour(bool on) { colour_ = on; }
    bool Colour() const { return colour_; }
    void SetMinRGB(std::int64_t value) { minRGB_ = value; }
    void SetMaxRGB(std::int64_t value) { maxRGB_ = value; }
    std::int64_t MinRGB() const { return minRGB_; }
    std::int64_t MaxRGB() const { return maxRGB_; }
    void SetLabel(const std::string& label) { label_ = label; }
    const std::string& Label() const { return label_; }
    void SetReverseX(bool on) { reverseX_ = on; }
    void SetReverseY(bool on) { reverseY_ = on; }
    bool ReverseX() const { return reverseX_; }
    bool ReverseY() const { return reverseY_; }

    // Axes (data indices); indices beyond the table are ignored.
    void SetRowVal(int row, double value);
    void SetColumnVal(int column, double value);
    void SetRowText(int row, const std::string& text);
    void SetColumnText(int column, const std::string& text);
    double RowVal(int row) const;
    double ColumnVal(int column) const;
    const std::vector<double>& RowVals() const { return rowVals_; }
    const std::vector<double>& ColumnVals() const { return columnVals_; }
    // Header text as the grid shows it: the text when one was set, else the number formatted.
    std::string RowHeader(int row) const;
    std::string ColumnHeader(int column) const;
    bool RowHasText(int row) const {
        return row >= 0 && row < static_cast<int>(rowHasText_.size()) &&
               rowHasText_[static_cast<std::size_t>(row)];
    }
    bool ColumnHasText(int column) const {
        return column >= 0 && column < static_cast<int>(columnHasText_.size()) &&
               columnHasText_[static_cast<std::size_t>(column)];
    }

    // Sizes by grid index (0 = header). A size of 0 hides.
    void ResetSizes();
    void SetGridRowHeight(int gridRow, int height);
    void SetGridColumnWidth(int gridColumn, int width);
    int GridRowHeight(int gridRow) const;
    int GridColumnWidth(int gridColumn) const;
    bool RowHidden(int row) const { return GridRowHeight(row + 1) == 0; }
    bool ColumnHidden(int column) const { return GridColumnWidth(column + 1) == 0; }
    std::vector<bool> HiddenRows() const;
    std::vector<bool> HiddenColumns() const;
    // The first data row/column whose size is not 0 (0 when all are hidden).
    int FirstVisibleRow() const;
    int FirstVisibleColumn() const;

    // Cells.
    int Index(int row, int column) const { return row * columns_ + column; }
    bool Holds(int row, int column) const {
        return row >= 0 && column >= 0 && row < rows_ && column < columns_;
    }
    void SetRaw(int row, int column, double raw) { raw_[Index(row, column)] = raw; }
    double Raw(int row, int column) const { return raw_[Index(row, column)]; }
    void SetDisplay(int row, int column, double value) { display_[Index(row, column)] = value; }
    double Display(int row, int column) const { return display_[Index(row, column)]; }
    std::string CellText(int row, int column) const;
    void SetBold(int row, int column, bool bold) { bold_[Index(row, column)] = bold ? 1 : 0; }
    bool Bold(int row, int column) const { return bold_[Index(row, column)] != 0; }
    void ClearBold();
    const std::vector<double>& RawValues() const { return raw_; }
    const std::vector<double>& DisplayValues() const { return display_; }

    // Colour indices into the scale, recomputed from the display values.
    void Recolour();
    int ColourIndexAt(int row, int column) const { return colourIndex_[Index(row, column)]; }

    // Alternative values (shown in the second grid); marked cells turn magenta in the main grid.
    void SetAltValue(int row, int column, double value);
    double AltValue(int row, int column) const { return alt_[Index(row, column)]; }
    bool AltMarked(int row, int column) const { return altMarked_[Index(row, column)] != 0; }
    bool AltShown() const { return altShown_; }
    // Every alternative cell back to 0 (the marks on the main grid stay off too).
    void ClearAlt();

  private:
    void Resize();

    int rows_ = 0;
    int columns_ = 0;
    std::uint32_t mapPtr_ = 0;
    int mapType_ = 0;
    int numType_ = 0;
    bool minSet_ = false, maxSet_ = false;
    double min_ = 0, max_ = 0;
    bool colour_ = false;
    std::int64_t minRGB_ = 0, maxRGB_ = 0;
    std::string label_;
    bool reverseX_ = false, reverseY_ = false;
    std::vector<double> rowVals_, columnVals_;
    std::vector<std::string> rowTexts_, columnTexts_;
    std::vector<bool> rowHasText_, columnHasText_;
    std::vector<int> rowHeights_, columnWidths_;
    std::vector<double> raw_, display_, alt_;
    std::vector<std::uint8_t> bold_, colourIndex_, altMarked_;
    bool altShown_ = false;
};

}  // namespace vantor::pages
