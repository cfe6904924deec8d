#pragma once
// Shows the map page's table in a QTableView: grid row 0 and column 0 are the header cells
// (label, column and row breakpoints; also given as the view's header data), the rest the data cells,
// coloured and marked bold as the page says. The same class shows the alternative grid (alternative values on
// their colours).
#include <QAbstractTableModel>

namespace vantor::pages {

class CMapPageModel;

class CMapGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class EKind { Main, Alternative };

    CMapGridModel(CMapPageModel& page, EKind kind, QObject* parent = nullptr);

    // Cells white with black text (bGRIDCOLOUR = 1, "Disable map editor grid colours").
    void SetColoursDisabled(bool disabled) { coloursDisabled_ = disabled; }

    // Geometry or every cell changed.
    void Reset();
    // Cell contents changed (same geometry).
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    QVariant MainData(int row, int column, int role) const;
    QVariant AltData(int row, int column, int role) const;

    CMapPageModel& page_;
    EKind kind_;
    bool coloursDisabled_ = false;
    int rows_ = 0;
    int columns_ = 0;
};

}  // namespace vantor::pages
