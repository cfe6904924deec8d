#pragma once
// The one entry point of the page machinery for the main window: it owns the script catalog, the
// page tree (with its pane and help view) and the open pages in the MDI area, opens pages from the
// tree, and offers the main window's operations on the open pages.
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/IPageSite.h"
#include "vantor/pages/LuaScriptsHelper.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

class CPageWindow;
class CEcuPane;

// What a page factory gets when the tree opens a page.
struct SPageOpenInfo {
    EPageClass pageClass = EPageClass::None;
    std::string title;       // the tree item's text
    std::string scriptPath;  // from the catalog
    int treeItem = -1;
    int pagesBeside = 0;
    ecu::SScriptContext* context = nullptr;  // shared by every page; outlives them
    IPageSite* site = nullptr;
};

// Makes the page window of one page class (map, gauges, scope and settings pages come from the
// parts that own them; the variables page is built in).
using PageFactory = std::function<CPageWindow*(const SPageOpenInfo&)>;

// Places a page window that has just opened: its slot and the other slot's window (null when that
// slot holds no page). The main window decides; without a policy the page is maximised.
using PlacementPolicy = std::function<void(QMdiSubWindow* window, ESlot slot, QMdiSubWindow* other)>;

// Caption of the message that a page kind is not built yet.
inline constexpr const char* kProgramCaption = "Vantor";

class CPagesController : public QObject, public IPageSite {
    Q_OBJECT
  public:
    CPagesController(QMdiArea& area, ecu::CInterface& iface, ecu::IHostWindow& host,
                     common::ISettingsStore& settings, common::IUserInteraction& ui,
                     QObject* parent = nullptr);
    ~CPagesController() override;

    // The "ECU" pane (tree above, help view below) for the main window's dock.
    QWidget* TreeWidget();
    CEcuPane& OptionsView();
    void SetPageFactory(EPageClass pageClass, PageFactory factory);
    void SetPlacementPolicy(PlacementPolicy policy) { placement_ = std::move(policy); }
    // Whether pages of a class can be made (variables pages always; the others when their factory
    // is set), and the message shown instead of opening one that cannot.
    bool CanCreate(EPageClass pageClass) const;
    static std::string NotAvailableText(EPageClass pageClass);

    // Scans the folder and builds the tree (first call) or rebuilds it (later calls).
    void Rebuild(const std::string& folder);
    int PageScriptCount() const { return catalog_.PageCount(); }
    const CLuaScriptsHelper& Catalog() const { return catalog_; }
    CPageTreeModel& TreeModel() { return tree_; }
    ecu::SScriptContext& Context() { return context_; }

    // Opening pages (double-click and Enter in the tree call OpenItem).
    void OpenItem(int treeItem);
    // Opens the page a page path leads to (Recent Pages, session restore); false when it does not resolve.
    bool OpenPagePath(const std::string& path);
    bool IsOpenLocked() const { return openLocked_; }
    // The search result: opens the page that carries pageName (the last one of that name in the
    // tree) and, when variable is not empty, gives the control labelled variable the focus once the
    // page is laid out. False when no page carries that name.
    bool OpenSearchResult(const std::string& pageName, const std::string& variable);
    // The same for a search row: found by its group and script file first, then by its page name.
    bool OpenSearchResult(const SSearchEntry& row);

    // The four main-window operations on the open pages.
    void PauseTimers();
    void ResumeTimers();
    void RefreshActivePage();
    void ReloadOpenPages();
    void CloseAll();
    // Changes the page timer period (pauses and resumes the open pages).
    void SetTimerInterval(int milliseconds);
    int TimerInterval() const { return timerInterval_; }

    // SetPageHelpText of the script API: the current page's help text.
    void SetPageHelpText(const std::string& text);

    CPageWindow* CurrentPage() const { return current_; }
    CPageWindow* CalibrationPage() const { return calibrationPage_; }
    CPageWindow* LivePage() const { return livePage_; }
    // The open page windows in the order of the MDI area, and the page path of one.
    std::vector<CPageWindow*> OpenPages() const;
    std::string PagePathOf(const CPageWindow* page) const;

    // IPageSite
    void PauseOpenPages() override { PauseTimers(); }
    void ResumeOpenPages() override { ResumeTimers(); }
    void ShowHelpText(const std::string& text) override;
    void ShowCurrentPageHelp() override;

  signals:
    void currentPageChanged(vantor::pages::CPageWindow* page);

  private:
    CPageWindow* CreatePage(const SPageOpenInfo& info);
    void BindPage(CPageWindow* page, int treeItem);
    void PageClosing(CPageWindow* page);
    void TakeOverArea(CPageWindow* page);
    void MakeCurrent(CPageWindow* page);
    void PlacePage(CPageWindow* page);
    void ActivateWindowOf(CPageWindow* page);
    void SelectionChanged(int treeItem);
    void SubWindowActivated(class QMdiSubWindow* window);

    QMdiArea& area_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    ecu::SScriptContext context_;
    CLuaScriptsHelper catalog_;
    CPageTreeModel tree_;
    QPointer<QMdiArea> areaAlive_;  // the main window may destroy the area before the controller
    QPointer<CEcuPane> view_;
    bool built_ = false;
    bool openLocked_ = false;
    bool syncing_ = false;
    // A page closes because another of its slot replaces it, or all close: the close rule (the other
    // slot's page fills the area) does not apply.
    bool replacing_ = false;
    bool closingAll_ = false;
    PlacementPolicy placement_;
    int timerInterval_ = 10;
    std::map<EPageClass, PageFactory> factories_;
    std::map<int, QPointer<CPageWindow>> openPages_;  // tree item -> page
    QPointer<CPageWindow> calibrationPage_;
    QPointer<CPageWindow> livePage_;
    QPointer<CPageWindow> current_;
    QPointer<CPageWindow> activated_;
    std::string focusRequest_;
};

}  // namespace vantor::pages
