/*
 * Shows the page tree of a CPageTreeModel as a one-column tree widget and maps each model id to
 * its tree item through items_ and the item's user data. ShowModel rebuilds everything, and
 * ShowRecentPages rebuilds only the children of the recent-pages group. Rebuilds and SelectItem
 * block signals, so only user actions emit selectedItemChanged and openRequested. Leaves open on a
 * double click or Enter; groups expand or collapse.
 */
#include "vantor/pages/ViewTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "vantor/pages/PageIcons.h"
#include "vantor/pages/PageTreeModel.h"

namespace vantor::pages {

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setAnimated(false);
    setExpandsOnDoubleClick(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Items with children only expand or collapse on a double click.
        if (item != nullptr && item->childCount() == 0) emit openRequested(IdOf(item));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (current != nullptr) emit selectedItemChanged(IdOf(current));
    });
}

int CViewTree::IdOf(const QTreeWidgetItem* item) const {
    // The model id is kept in the item's user role; a null item gives -1.
    return item == nullptr ? -1 : item->data(0, Qt::UserRole).toInt();
}

QTreeWidgetItem* CViewTree::ItemOf(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

QTreeWidgetItem* CViewTree::AddItem(QTreeWidgetItem* parent, const CPageTreeModel& model, int id) {
    const STreeItem* item = model.Item(id);
    // A null parent makes a top-level item.
    auto* widgetItem = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    widgetItem->setText(0, QString::fromStdString(item->text));
    widgetItem->setIcon(0, PageTreeIcon(item->image));
    widgetItem->setData(0, Qt::UserRole, id);
    items_[id] = widgetItem;
    // Adds the whole subtree, so each descendant also gets an entry in items_.
    for (int child : item->children) AddItem(widgetItem, model, child);
    return widgetItem;
}

void CViewTree::ShowModel(const CPageTreeModel& model) {
    // Blocks signals while the tree is cleared and refilled, so rebuilding does not emit
    // selectedItemChanged.
    const QSignalBlocker blocker(this);
    clear();
    items_.clear();
    for (int id : model.TopLevel()) AddItem(nullptr, model, id);
    // The top-level items start expanded, so that the groups show.
    for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setExpanded(true);
}

void CViewTree::ShowRecentPages(const CPageTreeModel& model) {
    const int recent = model.TopLevelItem(kRecentPagesText);
    QTreeWidgetItem* recentItem = ItemOf(recent);
    // Does nothing when the model has no recent-pages group or it is not shown.
    if (recentItem == nullptr) return;
    const QSignalBlocker blocker(this);
    for (QTreeWidgetItem* child : recentItem->takeChildren()) {
        for (auto it = items_.begin(); it != items_.end();) {
            // Drops each map entry that points at the child about to be deleted.
            it = it->second == child ? items_.erase(it) : std::next(it);
        }
        delete child;
    }
    for (int child : model.Item(recent)->children) AddItem(recentItem, model, child);
    recentItem->setExpanded(true);
    scrollToItem(recentItem);
}

void CViewTree::SelectItem(int id) {
    if (QTreeWidgetItem* item = ItemOf(id)) {
        // A selection made by code emits no selectedItemChanged.
        const QSignalBlocker blocker(this);
        setCurrentItem(item);
        scrollToItem(item);
    }
}

int CViewTree::SelectedId() const { return IdOf(currentItem()); }

void CViewTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTreeWidgetItem* item = currentItem();
        if (item != nullptr) {
            if (item->childCount() > 0) {
                // On a group, Enter expands or collapses it; on a leaf, it opens the page.
                item->setExpanded(!item->isExpanded());
            } else {
                emit openRequested(IdOf(item));
                // The page window takes the focus as it opens; a user walking the tree with the
                // keyboard goes on from where the item was.
                setFocus(Qt::OtherFocusReason);
            }
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CViewTree::mousePressEvent(QMouseEvent* event) {
    // A right-click selects the item under the mouse.
    if (event->button() == Qt::RightButton) {
        // The current item changes before the base class handles the press.
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
    }
    QTreeWidget::mousePressEvent(event);
}

}  // namespace vantor::pages
