/*
 * Presents one compare grid to a QTableView. Texts and alignment come from the grid, and the
 * background of differing cells comes from the shared decision. Once a decision is set, the table
 * takes the decision's full size, so both sides line up row for row. SetDecision resets the model,
 * so views re-read their size and every cell, and the decision must stay alive while it is set.
 */
#include "vantor/compare/CompareGridModel.h"

#include <QColor>
#include <QFont>

namespace vantor::compare {

CCompareGridModel::CCompareGridModel(const CCompareGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

void CCompareGridModel::SetDecision(const CCompareDecision* decision) {
    beginResetModel();
    decision_ = decision;
    endResetModel();
}

int CCompareGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Both grids show the full extent of the comparison.
    return decision_ != nullptr ? decision_->Rows() : grid_.Rows();
}

int CCompareGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return decision_ != nullptr ? decision_->Columns() : grid_.Columns();
}

QVariant CCompareGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            // Rows and columns beyond this grid's own extent show empty text.
            return QString::fromUtf8(grid_.Text(row, column));
        case Qt::BackgroundRole:
            if (decision_ != nullptr && decision_->Differs(row, column)) {
                const std::uint32_t c = CCompareDecision::kDifferenceColour;
                // The colour is stored as 0x00BBGGRR, so the low byte is red: 0x006464FF gives red
                // 255, green 100, blue 100.
                return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                              static_cast<int>((c >> 16) & 0xFF));
            }
            return {};
        case Qt::FontRole:
            if (grid_.Bold(row)) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Numeric cells are right-aligned; text, empty and missing cells are left-aligned.
            return grid_.Numeric(row, column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

}  // namespace vantor::compare
