/*
 * Splits CSV text into rows of cells with no quoting. Every comma ends a field, every line feed
 * ends a field and a row, and the end of the text closes a last field and row. So "a,b\n" yields
 * two rows, the second holding one empty cell. A carriage return before a line feed stays in that
 * row's last field. Lookups outside a row or outside the grid read as empty, non-numeric text.
 */
#include "vantor/compare/CompareGrid.h"

namespace vantor::compare {

namespace {

const std::string kEmpty;

}  // namespace

bool IsNumericField(std::string_view field) {
    // Empty fields count as text. Example: "12:30" is numeric, but "-1.5e3" is text because of the
    // letter e.
    if (field.empty()) return false;
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return false;
    }
    return true;
}

void CCompareGrid::Clear() {
    rows_.clear();
    columns_ = 0;
}

void CCompareGrid::Parse(std::string_view text) {
    Clear();
    std::vector<SCompareCell> row;
    std::string field;
    auto endField = [&] {
        SCompareCell cell;
        cell.numeric = IsNumericField(field);
        cell.text = std::move(field);
        field.clear();
        row.push_back(std::move(cell));
    };
    auto endRow = [&] {
        // columns_ ends up as the widest row seen.
        if (static_cast<int>(row.size()) > columns_) columns_ = static_cast<int>(row.size());
        rows_.push_back(std::move(row));
        row.clear();
    };
    for (const char c : text) {
        if (c == ',') {
            endField();
        } else if (c == '\n') {
            endField();
            endRow();
        } else if (field.size() < kMaxField) {
            field += c;
        }
    }
    // The text's end always adds one more field and row. Empty text therefore gives one row with
    // one empty cell.
    endField();
    endRow();
}

int CCompareGrid::RowCells(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    return static_cast<int>(rows_[static_cast<std::size_t>(row)].size());
}

const SCompareCell* CCompareGrid::Cell(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0) return nullptr;
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<std::size_t>(column)];
}

const std::string& CCompareGrid::Text(int row, int column) const {
    const SCompareCell* cell = Cell(row, column);
    return cell != nullptr ? cell->text : kEmpty;
}

bool CCompareGrid::Numeric(int row, int column) const {
    const SCompareCell* cell = Cell(row, column);
    return cell != nullptr && cell->numeric;
}

bool CCompareGrid::Bold(int row) const { return RowCells(row) == 1; }

}  // namespace vantor::compare
