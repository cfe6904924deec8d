/*
 * Tracks which cells of a rows-by-columns map grid are selected, using a row-major byte mask where
 * 1 means selected, plus a focus cell. Resize must follow any change of grid size, because every
 * other method indexes the mask with the stored dimensions. Resize also clears the selection and
 * the focus.
 */
#include "vantor/pages/map/MapSelection.h"

#include <algorithm>

namespace vantor::pages {

void CMapSelection::Resize(int rows, int columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    mask_.assign(static_cast<std::size_t>(rows_ * columns_), 0);
    focus_ = {};
}

void CMapSelection::Clear() { std::fill(mask_.begin(), mask_.end(), 0); }

// Corners may come in any order and may lie outside the grid; both are clamped. Example: on a 4x3
// grid, AddRange(5, 2, 1, 0) selects rows 1 to 3 and columns 0 to 2, and puts the focus on (1, 0),
// the clamped second corner.
void CMapSelection::AddRange(int row0, int column0, int row1, int column1) {
    if (rows_ == 0 || columns_ == 0) return;
    const int r0 = std::clamp(std::min(row0, row1), 0, rows_ - 1);
    const int r1 = std::clamp(std::max(row0, row1), 0, rows_ - 1);
    const int c0 = std::clamp(std::min(column0, column1), 0, columns_ - 1);
    const int c1 = std::clamp(std::max(column0, column1), 0, columns_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) mask_[static_cast<std::size_t>(r * columns_ + c)] = 1;
    focus_ = {std::clamp(row1, 0, rows_ - 1), std::clamp(column1, 0, columns_ - 1)};
}

void CMapSelection::SetCell(int row, int column, bool selected) {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return;
    mask_[static_cast<std::size_t>(row * columns_ + column)] = selected ? 1 : 0;
    // Deselecting a cell leaves the focus where it was.
    if (selected) focus_ = {row, column};
}

bool CMapSelection::Contains(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return false;
    return mask_[static_cast<std::size_t>(row * columns_ + column)] != 0;
}

bool CMapSelection::Any() const { return std::find(mask_.begin(), mask_.end(), 1) != mask_.end(); }

int CMapSelection::Count() const { return static_cast<int>(std::count(mask_.begin(), mask_.end(), 1)); }

SMapBounds CMapSelection::Bounds() const {
    // Bounds start inverted, so the first selected cell sets all four. If nothing is selected,
    // lastRow stays -1 and a default SMapBounds is returned.
    SMapBounds bounds{rows_, -1, columns_, -1};
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (mask_[static_cast<std::size_t>(r * columns_ + c)]) {
                bounds.firstRow = std::min(bounds.firstRow, r);
                bounds.lastRow = std::max(bounds.lastRow, r);
                bounds.firstColumn = std::min(bounds.firstColumn, c);
                bounds.lastColumn = std::max(bounds.lastColumn, c);
            }
    if (bounds.lastRow < 0) return SMapBounds{};
    return bounds;
}

// Gives the first and last selected column in the row. Unselected cells between them do not split
// the run, and both are -1 when the row has no selection.
bool CMapSelection::RowRun(int row, int& first, int& last) const {
    first = last = -1;
    if (row < 0 || row >= rows_) return false;
    for (int c = 0; c < columns_; ++c) {
        if (mask_[static_cast<std::size_t>(row * columns_ + c)]) {
            if (first < 0) first = c;
            last = c;
        }
    }
    return first >= 0;
}

}  // namespace vantor::pages
