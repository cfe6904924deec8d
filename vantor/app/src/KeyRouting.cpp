#include "vantor/app/KeyRouting.h"

#include <qnamespace.h>

namespace vantor::app {

EKeyRoute RouteKey(const SKeyContext& c) {
    if (c.modalOpen) return EKeyRoute::Window;
    const bool treeKey =
        c.key == Qt::Key_Up || c.key == Qt::Key_Down || c.key == Qt::Key_Return || c.key == Qt::Key_Enter;
    if (c.focusInTree && treeKey) return EKeyRoute::Tree;
    if (c.key == Qt::Key_F2 || c.key == Qt::Key_F3) return EKeyRoute::RecentPages;
    // Widgets that take typed text keep their keys (a cell editor's Space, PageUp or Ctrl+V are the
    // editor's); what they leave unhandled still reaches the page through the normal propagation.
    if (c.focusTakesText || !c.hasCurrentPage) return EKeyRoute::Window;
    if (c.focusInPage || c.focusInTree) return EKeyRoute::Page;
    return EKeyRoute::Window;
}

}  // namespace vantor::app
