#pragma once
// In-place editing of a map cell: a line edit that opens with the cell's text selected, so typing
// replaces it, and commits through the grid model (convertcooked, updaterc, limits, write).
#include <QStyledItemDelegate>

namespace vantor::pages {

class CMapCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace vantor::pages
