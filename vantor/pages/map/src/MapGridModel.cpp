/*
 * Presents the page's map table to a Qt table view as a grid one row and one column larger than
 * the table. Row 0 and column 0 hold the breakpoint headers, and the corner holds the table's
 * label. The Main kind shows the cell values and lets them be edited, coloured by tracer, mark and
 * scale. The other kind shows the alternative values, read-only, with colours of their own. Reset
 * sizes the model to the table, while Refresh resets only when the shape has changed and otherwise
 * marks every cell changed. Edits go to the page model, and the grid is refreshed after each one.
 */
#include "vantor/pages/map/MapGridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::pages {

namespace {

// Builds a QColor from a packed colour using the shared channel helpers.
QColor ToQColor(std::uint32_t colour) {
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

const QColor kHeaderBackground(0xE8, 0xEB, 0xF0);
const QColor kHeaderText(0x20, 0x2A, 0x38);

}  // namespace

CMapGridModel::CMapGridModel(CMapPageModel& page, EKind kind, QObject* parent)
    : QAbstractTableModel(parent), page_(page), kind_(kind) {
    Reset();
}

// An empty table gives a 0x0 model rather than a lone header corner.
void CMapGridModel::Reset() {
    beginResetModel();
    rows_ = page_.Table().Rows() + 1;
    columns_ = page_.Table().Columns() + 1;
    if (page_.Table().CellCount() == 0) rows_ = columns_ = 0;
    endResetModel();
}

// The sizes are worked out the same way as in Reset; a 16x12 table gives 17x13. Only a change of
// shape forces a full reset. Otherwise one dataChanged covers the whole grid.
void CMapGridModel::Refresh() {
    const auto& table = page_.Table();
    const int rows = table.CellCount() == 0 ? 0 : table.Rows() + 1;
    const int columns = table.CellCount() == 0 ? 0 : table.Columns() + 1;
    if (rows != rows_ || columns != columns_) {
        Reset();
        return;
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int CMapGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int CMapGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// Header cells are enabled but cannot be selected. Only body cells of the Main kind are editable.
Qt::ItemFlags CMapGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.row() == 0 || index.column() == 0) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind_ == EKind::Main) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant CMapGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    const auto& table = page_.Table();
    // The cached size is checked against the table, because the table can change shape before
    // Reset or Refresh runs. Until the model catches up, it returns nothing.
    if (row >= rows_ || column >= columns_ || rows_ != table.Rows() + 1 || columns_ != table.Columns() + 1)
        return {};
    if (row == 0 || column == 0) {
        switch (role) {
            case Qt::DisplayRole:
                if (row == 0 && column == 0) return QString::fromStdString(table.Label());
                if (row == 0) return QString::fromStdString(table.ColumnHeader(column - 1));
                return QString::fromStdString(table.RowHeader(row - 1));
            case Qt::BackgroundRole:
                return QBrush(kHeaderBackground);
            case Qt::ForegroundRole:
                return QBrush(kHeaderText);
            case Qt::FontRole: {
                QFont font;
                font.setBold(true);
                return font;
            }
            case Qt::TextAlignmentRole:
                return int(Qt::AlignCenter);
            default:
                return {};
        }
    }
    // Body cells are passed on in table indices, one less than their grid indices.
    return kind_ == EKind::Main ? MainData(row - 1, column - 1, role) : AltData(row - 1, column - 1, role);
}

QVariant CMapGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The view's own headers show grid row 0 and column 0, so the breakpoints stay in view while
    // the cells scroll.
    if (section < 0 || section >= (orientation == Qt::Horizontal ? columns_ : rows_)) return {};
    if (orientation == Qt::Horizontal) return data(index(0, section), role);
    return data(index(section, 0), role);
}

// Background order: the tracer cell is black, then a marked cell is magenta, then white when
// colours are off or the table has none, and otherwise the scale colour for the cell's index. The
// foreground follows the same order: white on the tracer, black on white, and otherwise the
// MapTextColour for the background in use.
QVariant CMapGridModel::MainData(int row, int column, int role) const {
    const auto& table = page_.Table();
    // After a load the trace indices are -1, which matches no cell.
    const bool tracer = row == page_.TraceRow() && column == page_.TraceColumn();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(table.CellText(row, column));
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole: {
            QFont font;
            font.setWeight(table.Bold(row, column) ? QFont::Bold : QFont::Normal);
            return font;
        }
        case Qt::BackgroundRole: {
            if (tracer) return QBrush(Qt::black);
            if (table.AltMarked(row, column)) return QBrush(ToQColor(kMapMagenta));
            if (coloursDisabled_ || !table.Colour()) return QBrush(Qt::white);
            return QBrush(ToQColor(MapScaleColour(table.ColourIndexAt(row, column))));
        }
        case Qt::ForegroundRole: {
            if (tracer) return QBrush(Qt::white);
            if (coloursDisabled_ || !table.Colour()) return QBrush(Qt::black);
            const std::uint32_t background =
                table.AltMarked(row, column) ? kMapMagenta : MapScaleColour(table.ColourIndexAt(row, column));
            return QBrush(ToQColor(MapTextColour(background)));
        }
        default:
            return {};
    }
}

// Alternative values are formatted with the table's number type and coloured by value. They
// provide no EditRole, and flags gives this kind no editable bit.
QVariant CMapGridModel::AltData(int row, int column, int role) const {
    const auto& table = page_.Table();
    const double value = table.AltValue(row, column);
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(FormatMapCell(value, table.NumType()));
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return QBrush(ToQColor(MapAltColour(value)));
        case Qt::ForegroundRole:
            return QBrush(Qt::black);
        default:
            return {};
    }
}

// Only EditRole on a body cell of the Main kind is accepted. The page may apply the text to a
// whole selection, so the whole grid is refreshed, even when the edit is refused.
bool CMapGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (kind_ != EKind::Main || role != Qt::EditRole || !index.isValid() || index.row() == 0 ||
        index.column() == 0)
        return false;
    const bool accepted =
        page_.EditCellText(index.row() - 1, index.column() - 1, value.toString().toStdString());
    Refresh();
    return accepted;
}

}  // namespace vantor::pages
