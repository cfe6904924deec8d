#pragma once
// Connects the main window to the page tree and the open pages: the tree goes into the "ECU" pane
// and the window's page operations and keys are passed on.
#include <qnamespace.h>

#include <functional>
#include <memory>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

class QWidget;

namespace vantor::pages {
class CPagesController;
}

namespace vantor::app {

class CMainFrame;
class CSearchDialog;

class CPagesBridge {
  public:
    CPagesBridge(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore& settings,
                 common::IUserInteraction& ui);
    ~CPagesBridge();
    CPagesBridge(const CPagesBridge&) = delete;
    CPagesBridge& operator=(const CPagesBridge&) = delete;

    pages::CPagesController& Controller();
    // Builds (again) the catalog and the tree from folder and puts the tree into the "ECU" pane.
    void Rebuild(const std::string& folder);
    void ReloadOpenPages();
    void RefreshActivePage();
    void PauseOpenPages();
    void ResumeOpenPages();
    void ShowHelpText(const std::string& text);
    // The pages of the last session: each stored page path opened in turn, then the one that was
    // current made current again. Paths that no longer resolve are skipped.
    void RestoreSession();
    // Stores the open pages as the session.
    void SaveSession();
    // A move or resize of the main window ended: a variables page that is current and active is laid
    // out again (the open pages paused around it).
    void FrameResized();
    // The current page's window (inside its sub-window), or null.
    QWidget* CurrentPageWidget() const;
    // Focus to the page tree.
    void FocusTree();
    // A key-down the main window routes to the pages: F2 and F3 step through Recent Pages (always
    // consumed), any other key is offered to the current page. True when consumed.
    bool OfferKey(int key, Qt::KeyboardModifiers modifiers);

    // The "Search" command: the search dialog, then the chosen page opened.
    void Search();
    // Tests answer the dialog: with a hook set, the hook gets the dialog instead of the user.
    void SetSearchHook(std::function<void(CSearchDialog&)> hook) { searchHook_ = std::move(hook); }

  private:
    void StepRecentPages(bool forwards);
    std::function<void(CSearchDialog&)> searchHook_;

    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace vantor::app
