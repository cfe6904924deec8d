/*
 * Holds a map's grid: its size, axis values or header texts, header sizes, the per-cell raw,
 * display and alternative values with their bold, colour and mark flags, and the limits that
 * values are clamped to. Row and column setters clamp the size and call Resize, which keeps header
 * data but zeroes every per-cell array. Cells must therefore be filled again after any size
 * change. Header and cell accessors check their index and return an empty or zero value outside
 * the grid. Colour indices are recomputed from the display values by Recolour.
 */
#include "vantor/pages/map/MapTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapElements.h"

namespace vantor::pages {

// Assigning a freshly constructed table resets every field, including the limits and their set
// flags.
void CMapTable::Reset() { *this = CMapTable(); }

void CMapTable::SetRows(int rows) {
    rows_ = std::clamp(rows, 0, kMaxRows);
    Resize();
}

void CMapTable::SetColumns(int columns) {
    columns_ = std::clamp(columns, 0, kMaxColumns);
    Resize();
}

void CMapTable::Resize() {
    rowVals_.resize(rows_, 0.0);
    rowTexts_.resize(rows_);
    rowHasText_.resize(rows_, false);
    columnVals_.resize(columns_, 0.0);
    columnTexts_.resize(columns_);
    columnHasText_.resize(columns_, false);
    // Header sizes hold one more entry than there are rows or columns. New entries get the default
    // size, while existing ones keep theirs.
    rowHeights_.resize(rows_ + 1, kDefaultRowHeight);
    columnWidths_.resize(columns_ + 1, kDefaultColumnWidth);
    // Cells keep nothing across a geometry change: the table is re-read after setup anyway.
    const auto cells = static_cast<std::size_t>(rows_ * columns_);
    raw_.assign(cells, 0.0);
    display_.assign(cells, 0.0);
    alt_.assign(cells, 0.0);
    bold_.assign(cells, 0);
    colourIndex_.assign(cells, 0);
    altMarked_.assign(cells, 0);
}

int CMapTable::ElementSize() const { return MapElementSize(mapType_); }

// Only 1 and 5 to 7 are kept; any other type, for example 3, falls back to 0.
void CMapTable::SetNumType(int type) { numType_ = (type == 1 || (type >= 5 && type <= 7)) ? type : 0; }

void CMapTable::SetMin(double value) {
    min_ = value;
    minSet_ = true;
}

void CMapTable::SetMax(double value) {
    max_ = value;
    maxSet_ = true;
}

// Without SetMin the lower limit is 0.
double CMapTable::Min() const { return minSet_ ? min_ : 0.0; }

double CMapTable::Max() const {
    if (maxSet_) return max_;
    const int size = ElementSize();
    // Without SetMax the upper limit is the largest unsigned value of the element size: 255 for 1
    // byte, 65535 for 2 and 4294967295 otherwise.
    return size == 1 ? 255.0 : size == 2 ? 65535.0 : 4294967295.0;
}

double CMapTable::Clamp(double raw) const {
    // NaN compares false with everything, so it is mapped to the lower limit explicitly. Example
    // of the rule below: with min 10 and max 5, a raw 20 gives 5.
    if (std::isnan(raw)) return Min();
    // A script may give the limits the wrong way round; the upper one wins, as a clamp to
    // [min, max] applied in that order would.
    return std::min(std::max(raw, Min()), Max());
}

void CMapTable::SetRowVal(int row, double value) {
    if (row >= 0 && row < rows_) {
        rowVals_[row] = value;
        // A number replaces any header text, so the header shows the number again.
        rowHasText_[row] = false;
    }
}

void CMapTable::SetColumnVal(int column, double value) {
    if (column >= 0 && column < columns_) {
        columnVals_[column] = value;
        columnHasText_[column] = false;
    }
}

void CMapTable::SetRowText(int row, const std::string& text) {
    if (row >= 0 && row < rows_) {
        rowTexts_[row] = text;
        rowHasText_[row] = true;
    }
}

void CMapTable::SetColumnText(int column, const std::string& text) {
    if (column >= 0 && column < columns_) {
        columnTexts_[column] = text;
        columnHasText_[column] = true;
    }
}

double CMapTable::RowVal(int row) const { return row >= 0 && row < rows_ ? rowVals_[row] : 0.0; }
double CMapTable::ColumnVal(int column) const {
    return column >= 0 && column < columns_ ? columnVals_[column] : 0.0;
}

std::string CMapTable::RowHeader(int row) const {
    if (row < 0 || row >= rows_) return {};
    // Numeric headers are always formatted with type 0, whatever the table's number type is.
    return rowHasText_[row] ? rowTexts_[row] : FormatMapCell(rowVals_[row], 0);
}

std::string CMapTable::ColumnHeader(int column) const {
    if (column < 0 || column >= columns_) return {};
    return columnHasText_[column] ? columnTexts_[column] : FormatMapCell(columnVals_[column], 0);
}

void CMapTable::ResetSizes() {
    std::fill(rowHeights_.begin(), rowHeights_.end(), kDefaultRowHeight);
    std::fill(columnWidths_.begin(), columnWidths_.end(), kDefaultColumnWidth);
}

// A table that was never sized has no header sizes yet: its sizes read 0.
void CMapTable::SetGridRowHeight(int gridRow, int height) {
    // Out-of-range grid indices are ignored, and negative sizes are stored as 0.
    if (gridRow >= 0 && gridRow < static_cast<int>(rowHeights_.size()))
        rowHeights_[gridRow] = std::max(height, 0);
}

void CMapTable::SetGridColumnWidth(int gridColumn, int width) {
    if (gridColumn >= 0 && gridColumn < static_cast<int>(columnWidths_.size()))
        columnWidths_[gridColumn] = std::max(width, 0);
}

int CMapTable::GridRowHeight(int gridRow) const {
    return gridRow >= 0 && gridRow < static_cast<int>(rowHeights_.size()) ? rowHeights_[gridRow] : 0;
}

int CMapTable::GridColumnWidth(int gridColumn) const {
    return gridColumn >= 0 && gridColumn < static_cast<int>(columnWidths_.size()) ? columnWidths_[gridColumn]
                                                                                  : 0;
}

std::vector<bool> CMapTable::HiddenRows() const {
    std::vector<bool> hidden(rows_);
    for (int r = 0; r < rows_; ++r) hidden[r] = RowHidden(r);
    return hidden;
}

std::vector<bool> CMapTable::HiddenColumns() const {
    std::vector<bool> hidden(columns_);
    for (int c = 0; c < columns_; ++c) hidden[c] = ColumnHidden(c);
    return hidden;
}

int CMapTable::FirstVisibleRow() const {
    for (int r = 0; r < rows_; ++r)
        if (!RowHidden(r)) return r;
    // When every row is hidden, or there are no rows, 0 is returned.
    return 0;
}

int CMapTable::FirstVisibleColumn() const {
    for (int c = 0; c < columns_; ++c)
        if (!ColumnHidden(c)) return c;
    return 0;
}

std::string CMapTable::CellText(int row, int column) const {
    // A cell whose conversion failed holds no number and shows none.
    if (!Holds(row, column) || !std::isfinite(Display(row, column))) return {};
    return FormatMapCell(Display(row, column), numType_);
}

void CMapTable::ClearBold() { std::fill(bold_.begin(), bold_.end(), 0); }

void CMapTable::Recolour() {
    if (display_.empty()) return;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const double value : display_) {
        // Infinite and NaN values are left out of the range.
        if (!std::isfinite(value)) continue;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // With no finite value, the range is 0 to 0.
    if (lowest > highest) lowest = highest = 0.0;
    for (std::size_t i = 0; i < display_.size(); ++i) {
        colourIndex_[i] = static_cast<std::uint8_t>(MapColourIndex(display_[i], lowest, highest));
    }
}

void CMapTable::SetAltValue(int row, int column, double value) {
    if (!Holds(row, column)) return;
    alt_[Index(row, column)] = value;
    altMarked_[Index(row, column)] = 1;
    // Setting any alternative value switches the alternative display on.
    altShown_ = true;
}

void CMapTable::ClearAlt() {
    std::fill(alt_.begin(), alt_.end(), 0.0);
    std::fill(altMarked_.begin(), altMarked_.end(), 0);
}

}  // namespace vantor::pages
