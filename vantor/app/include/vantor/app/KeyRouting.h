#pragma once
// Where a key-down typed into the main window goes. Every key passes the main window first; this is
// the decision, kept apart from the widgets so its cases can be listed and tested.
namespace vantor::app {

enum class EKeyRoute {
    Window,       // not the pages' business: the focused widget and the window's commands get it
    Tree,         // the page tree moves its selection or opens the item itself
    RecentPages,  // F2 / F3: step through Recent Pages (consumed even when nothing opens)
    Page,         // offered to the current page's PreTranslatePageKey
};

struct SKeyContext {
    int key = 0;                  // a Qt::Key
    bool modalOpen = false;       // a modal dialog is open (the key is the dialog's)
    bool focusInTree = false;     // the focus is inside the "ECU" pane
    bool focusInPage = false;     // the focus is inside the current page's window
    bool focusTakesText = false;  // the focused widget takes typed text (edits, spin boxes)
    bool hasCurrentPage = false;
};

// Keys reach the current page only from inside that page or the page tree, and never while a modal
// dialog is open: a PageUp typed into a settings field must not step map cells in the ECU.
EKeyRoute RouteKey(const SKeyContext& context);

}  // namespace vantor::app
