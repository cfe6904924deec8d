#pragma once
// The grid's selection in data indices: any set of cells (the grid allows ranges added with Ctrl).
#include <cstdint>
#include <vector>

namespace vantor::pages {

struct SMapCell {
    int row = 0;
    int column = 0;
    bool operator==(const SMapCell&) const = default;
};

struct SMapBounds {
    int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
    bool Empty() const { return lastRow < firstRow || lastColumn < firstColumn; }
};

class CMapSelection {
  public:
    void Resize(int rows, int columns);
    void Clear();
    // Adds the rectangle between two corners (clipped to the table).
    void AddRange(int row0, int column0, int row1, int column1);
    void SelectRange(int row0, int column0, int row1, int column1) {
        Clear();
        AddRange(row0, column0, row1, column1);
    }
    void SelectCell(int row, int column) { SelectRange(row, column, row, column); }
    void SetCell(int row, int column, bool selected);

    bool Contains(int row, int column) const;
    bool Any() const;
    int Count() const;
    SMapBounds Bounds() const;
    // The selected columns of one row, first to last (-1, -1 when none).
    bool RowRun(int row, int& first, int& last) const;
    // The cell that has the focus (the last cell selected).
    SMapCell Focus() const { return focus_; }
    void SetFocus(int row, int column) { focus_ = {row, column}; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

  private:
    int rows_ = 0, columns_ = 0;
    std::vector<std::uint8_t> mask_;
    SMapCell focus_;
};

}  // namespace vantor::pages
