#pragma once
// A compare grid as the results window's table shows it: the cells' texts, differing cells on the
// difference colour, the only field of a row in bold.
#include <QAbstractTableModel>

#include "vantor/compare/CompareDecision.h"
#include "vantor/compare/CompareGrid.h"

namespace vantor::compare {

class CCompareGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    CCompareGridModel(const CCompareGrid& grid, QObject* parent = nullptr);

    // The decision the colours come from (the model keeps the pointer; null shows no colours).
    void SetDecision(const CCompareDecision* decision);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const CCompareGrid& grid_;
    const CCompareDecision* decision_ = nullptr;
};

}  // namespace vantor::compare
