#pragma once
// The page tree control: shows CPageTreeModel, reports double-click/Enter as open requests and
// selection changes by item id.
#include <QTreeWidget>
#include <map>

namespace vantor::pages {

class CPageTreeModel;

class CViewTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit CViewTree(QWidget* parent = nullptr);

    // Rebuilds every item from the model (first build and rebuilds).
    void ShowModel(const CPageTreeModel& model);
    // Rebuilds only the children of "Recent Pages".
    void ShowRecentPages(const CPageTreeModel& model);
    void SelectItem(int id);
    int SelectedId() const;
    int IdOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(int id) const;

  signals:
    void openRequested(int id);
    void selectedItemChanged(int id);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const CPageTreeModel& model, int id);
    std::map<int, QTreeWidgetItem*> items_;
};

}  // namespace vantor::pages
