/*
 * Edits and draws map table cells. The editor is a frameless, right-aligned line edit filled with
 * the cell's edit text, all of it selected. On commit, the trimmed text goes to the model as a
 * string, and an empty entry leaves the cell unchanged. Painting draws the cell as if unselected,
 * then lays a translucent blue fill and frame over selected cells.
 */
#include "vantor/pages/map/MapCellDelegate.h"

#include <QLineEdit>
#include <QPainter>

namespace vantor::pages {

QWidget* CMapCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A calibration value is short; a pasted novel is not one.
    editor->setMaxLength(64);
    return editor;
}

void CMapCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(index.data(Qt::EditRole).toString());
    // Selecting everything lets the first key typed replace the old value.
    line->selectAll();
}

void CMapCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
    // Clearing the text cancels the edit instead of writing an empty value.
    if (text.isEmpty()) return;
    // The text is passed unparsed, so the model decides how it becomes a number.
    model->setData(index, text, Qt::EditRole);
}

void CMapCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The cell's own colour shows even when selected; the selection is a frame over it.
    QStyleOptionViewItem plain(option);
    const bool selected = plain.state & QStyle::State_Selected;
    plain.state &= ~QStyle::State_Selected;
    // Clearing the focus state as well removes the style's focus rectangle.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (selected) {
        painter->save();
        painter->fillRect(option.rect, QColor(40, 90, 200, 70));
        painter->setPen(QPen(QColor(20, 60, 170), 1.5));
        // Insetting by half the 1.5-pixel pen width keeps the whole stroke inside the cell.
        painter->drawRect(QRectF(option.rect).adjusted(0.75, 0.75, -0.75, -0.75));
        painter->restore();
    }
}

}  // namespace vantor::pages
