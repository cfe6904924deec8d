/*
 * Compares two parsed grids cell by cell over the larger row and column counts of the two. It
 * records which cells differ and which rows stay visible, then renders the visible rows as the
 * saved CSV. Visibility is fixed when Decide runs, so Decide must run again whenever showAll
 * changes. CsvText must be given the same grids the decision came from.
 */
#include "vantor/compare/CompareDecision.h"

#include <algorithm>

namespace vantor::compare {

CCompareDecision CCompareDecision::Decide(const CCompareGrid& left, const CCompareGrid& right, bool showAll) {
    CCompareDecision d;
    d.rows_ = std::max(left.Rows(), right.Rows());
    d.columns_ = std::max(left.Columns(), right.Columns());
    d.shown_.assign(static_cast<std::size_t>(d.rows_), 0);
    d.differs_.assign(static_cast<std::size_t>(d.rows_) * static_cast<std::size_t>(d.columns_), 0);
    // pending holds the latest section title row, which is shown only provisionally. A difference
    // clears it so the title stays shown; the next text first cell hides it.
    int pending = -1;
    for (int r = 0; r < d.rows_; ++r) {
        // Only the final row is tested. When both sides have at most one cell there and it is
        // empty, the loop ends.
        if (r == d.rows_ - 1 && left.RowCells(r) <= 1 && right.RowCells(r) <= 1 && left.Text(r, 0).empty() &&
            right.Text(r, 0).empty()) {
            // The empty row after the last line feed is no part of either file: it keeps its place.
            d.shown_[static_cast<std::size_t>(r)] = 1;
            break;
        }
        bool shown = showAll;
        for (int c = 0; c < d.columns_; ++c) {
            // A left first cell that is not numeric, including an empty or missing one, closes the
            // previous section. If that section's title is still pending, it is hidden.
            if (c == 0 && !left.Numeric(r, 0)) {
                if (!showAll && pending >= 0) {
                    d.shown_[static_cast<std::size_t>(pending)] = 0;
                    pending = -1;
                }
                // Empty first fields (the line after a table, a variable's line) are no titles.
                if (!left.Text(r, 0).empty() || (!right.Numeric(r, 0) && !right.Text(r, 0).empty())) {
                    pending = r;
                    shown = true;
                }
            }
            // Texts are compared byte for byte, not as numbers, so left "1.5" against right "1.50"
            // counts as a difference.
            if (left.Text(r, c) != right.Text(r, c)) {
                d.differs_[static_cast<std::size_t>(r) * static_cast<std::size_t>(d.columns_) +
                           static_cast<std::size_t>(c)] = 1;
                ++d.differences_;
                pending = -1;
                shown = true;
            }
        }
        d.shown_[static_cast<std::size_t>(r)] = shown ? 1 : 0;
    }
    return d;
}

std::string CCompareDecision::CsvText(const CCompareGrid& left, const CCompareGrid& right,
                                      const std::string& lineEnd) const {
    int rows = rows_;
    int columns = columns_;
    auto emptyRow = [&](int r) {
        for (int c = 0; c < columns_; ++c)
            if (!left.Text(r, c).empty() || !right.Text(r, c).empty()) return false;
        return true;
    };
    auto emptyColumn = [&](int c) {
        for (int r = 0; r < rows_; ++r)
            if (!left.Text(r, c).empty() || !right.Text(r, c).empty()) return false;
        return true;
    };
    // At most one trailing row and one trailing column are trimmed, and each only when it is empty
    // in both grids.
    if (rows > 0 && emptyRow(rows - 1)) --rows;
    if (columns > 0 && emptyColumn(columns - 1)) --columns;
    std::string out;
    for (int r = 0; r < rows; ++r) {
        if (!RowShown(r)) continue;
        for (int c = 0; c < columns; ++c) {
            const std::string& a = left.Text(r, c);
            const std::string& b = right.Text(r, c);
            out += a;
            // Example: left 12 and right 13 give "12 != 13", while equal cells write the left text
            // once.
            if (a != b) {
                out += " != ";
                out += b;
            }
            if (c + 1 < columns) out += ',';
        }
        out += lineEnd;
    }
    return out;
}

}  // namespace vantor::compare
