/*
 * Ties the page tree, the MDI area and the page windows together. Rebuild scans the scripts,
 * rebuilds the tree and rebinds open pages by path. OpenItem resolves recent entries and keeps a
 * single settings page. Other pages get one page per slot (calibration or live), so the old page
 * in that slot is replaced. The new page is then placed beside the other slot's page, its script
 * is loaded, it is recorded as recent and its timer is started. openPages_ maps tree ids to pages,
 * while openLocked_, syncing_, replacing_ and closingAll_ suppress reentrant handling during those
 * steps.
 */
#include "vantor/pages/PagesController.h"

#include <QMdiSubWindow>
#include <algorithm>

#include "vantor/pages/ControlWidgets.h"
#include "vantor/pages/EcuPane.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/VariablesPageWindow.h"

namespace vantor::pages {

CPagesController::CPagesController(QMdiArea& area, ecu::CInterface& iface, ecu::IHostWindow& host,
                                   common::ISettingsStore& settings, common::IUserInteraction& ui,
                                   QObject* parent)
    : QObject(parent), area_(area), settings_(settings), ui_(ui), areaAlive_(&area) {
    context_.iface = &iface;
    context_.settings = &settings;
    context_.ui = &ui;
    context_.host = &host;
    // The stored interval is clamped to between 10 ms and one hour. Taking the minimum on the
    // unsigned value before the cast keeps it inside int range; for example 0 becomes 10 and
    // 5000000 becomes 3600000.
    timerInterval_ =
        std::max<int>(10, static_cast<int>(std::min<std::uint32_t>(
                              settings.ReadNumber(common::kVantorKey, "TimerInterval"), 3600000u)));
    // The pane is created with no parent, and the destructor deletes it only if it is still
    // unowned.
    view_ = new CEcuPane(settings);
    connect(&view_->Tree(), &CViewTree::openRequested, this, [this](int id) { OpenItem(id); });
    connect(&view_->Tree(), &CViewTree::selectedItemChanged, this, [this](int id) { SelectionChanged(id); });
    connect(&area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { SubWindowActivated(w); });
}

CPagesController::~CPagesController() {
    // Pages are closed first, while the tree and pane still exist for their closing handlers.
    CloseAll();
    // The pane belongs to whoever docked it; delete it only when nobody took it.
    if (view_ && view_->parent() == nullptr) delete view_.data();
}

QWidget* CPagesController::TreeWidget() { return view_; }

CEcuPane& CPagesController::OptionsView() { return *view_; }

// A registered factory overrides the built-in page for that class, Variables included. An empty
// factory makes the class unavailable, except Variables.
void CPagesController::SetPageFactory(EPageClass pageClass, PageFactory factory) {
    factories_[pageClass] = std::move(factory);
}

void CPagesController::Rebuild(const std::string& folder) {
    // Remember which paths the open pages came from, to bind them to the new items.
    std::vector<std::pair<std::string, QPointer<CPageWindow>>> open;
    for (auto& [item, page] : openPages_) {
        // Only pages that still exist are remembered, each with the path of the item it was bound
        // to.
        if (page) open.emplace_back(tree_.PagePath(item), page);
    }
    context_.scriptFolder = folder;
    catalog_.Scan(context_);
    // Only the first call does a full build; later calls keep Config and other kept top-level
    // items.
    tree_.Build(catalog_, !built_);
    built_ = true;
    view_->Tree().ShowModel(tree_);
    // Tree ids change in a rebuild, so every binding is redone from the saved paths.
    openPages_.clear();
    for (auto& [path, page] : open) {
        const int item = tree_.ResolvePath(path);
        // A page whose path no longer resolves gets item -1 and stays open, but it is not bound.
        page->SetTreeItem(item);
        if (item >= 0) openPages_[item] = page;
    }
}

CPageWindow* CPagesController::CreatePage(const SPageOpenInfo& info) {
    auto it = factories_.find(info.pageClass);
    if (it != factories_.end() && it->second) return it->second(info);
    if (info.pageClass == EPageClass::Variables) {
        auto* page = new CVariablesPageWindow(*info.context, info.site, ScriptControlFonts(settings_));
        page->SetUserInteraction(&ui_);
        // The pending focus request goes only to the next built-in variables page and is cleared
        // whether or not it was used.
        if (!focusRequest_.empty()) page->Variables().SetFocusRequest(focusRequest_);
        focusRequest_.clear();
        return page;
    }
    return nullptr;
}

bool CPagesController::CanCreate(EPageClass pageClass) const {
    // This matches CreatePage: Variables always has the built-in fallback, and other classes need
    // a non-empty factory.
    if (pageClass == EPageClass::Variables) return true;
    auto it = factories_.find(pageClass);
    return it != factories_.end() && it->second != nullptr;
}

std::string CPagesController::NotAvailableText(EPageClass pageClass) {
    const char* kind = pageClass == EPageClass::Map        ? "Map pages are"
                       : pageClass == EPageClass::Gauges   ? "Gauge pages are"
                       : pageClass == EPageClass::Scope    ? "Scope pages are"
                       : pageClass == EPageClass::Settings ? "The settings page is"
                                                           : "These pages are";
    // For example, Map gives "Map pages are not available in this version of the program."
    return std::string(kind) + " not available in this version of the program.";
}

void CPagesController::OpenItem(int treeItem) {
    // Open requests are ignored while a page is being created, for example ones triggered by tree
    // selection or sub-window activation during creation.
    if (openLocked_) return;
    const int target = tree_.ResolveForOpen(treeItem);
    const STreeItem* item = tree_.Item(target);
    if (item == nullptr || item->pageClass == EPageClass::None) return;
    if (!CanCreate(item->pageClass)) {
        // Said before anything else happens: the open pages stay and Recent Pages is untouched.
        ui_.Message(NotAvailableText(item->pageClass), kProgramCaption, common::EButtons::Ok,
                    common::EIcon::Information);
        return;
    }

    SPageOpenInfo info;
    info.pageClass = item->pageClass;
    info.title = item->text;
    info.scriptPath = item->scriptPath;
    info.treeItem = target;
    info.pagesBeside = tree_.PagesBeside(target, catalog_);
    info.context = &context_;
    info.site = this;

    // The settings page is neither bound in openPages_ nor placed in a slot.
    if (item->pageClass == EPageClass::Settings) {
        // One settings page: opening it again brings the open one up to date and to the front.
        for (QMdiSubWindow* window : area_.subWindowList()) {
            auto* open = qobject_cast<CPageWindow*>(window->widget());
            if (open != nullptr && open->PageClass() == EPageClass::Settings) {
                area_.setActiveSubWindow(window);
                open->RefreshPage();
                return;
            }
        }
        // The lock keeps sub-window activation during creation from activating a half-built page.
        openLocked_ = true;
        CPageWindow* page = CreatePage(info);
        if (page != nullptr) {
            page->SetPageTitle(info.title);
            QMdiSubWindow* window = area_.addSubWindow(page);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(QString::fromStdString(info.title));
            window->showMaximized();
        }
        openLocked_ = false;
        return;
    }

    // The same page already open: activate and refresh it.
    if (auto open = openPages_.find(target); open != openPages_.end() && open->second) {
        CPageWindow* page = open->second;
        ActivateWindowOf(page);
        page->RefreshPage();
        MakeCurrent(page);
        return;
    }

    // Another page of the same slot goes first.
    const ESlot slot = SlotOf(item->pageClass);
    // This is a reference to the slot member, so the assignment below fills the right slot.
    QPointer<CPageWindow>& slotPage = slot == ESlot::Calibration ? calibrationPage_ : livePage_;
    if (slotPage) {
        CPageWindow* old = slotPage;
        // replacing_ stops PageClosing from handing the area to the other slot's page while this
        // slot is about to be refilled.
        replacing_ = true;
        if (auto* window = qobject_cast<QMdiSubWindow*>(old->parentWidget())) {
            window->close();
        } else {
            old->close();
        }
        // The direct call clears the slot and map entries now, whatever the close did. A repeated
        // call for the same page finds nothing left to clear.
        PageClosing(old);
        replacing_ = false;
    }

    tree_.DropOldestRecentIfFull();
    view_->Tree().SelectItem(target);
    openLocked_ = true;
    CPageWindow* page = CreatePage(info);
    if (page == nullptr) {
        openLocked_ = false;
        return;
    }
    // First update: title, script, tree binding; the page becomes current and the lock goes.
    page->SetTimerPeriod(timerInterval_);
    page->SetPageTitle(info.title);
    page->SetScriptPath(info.scriptPath);
    if (CPageModel* model = page->Model()) model->SetPagesBeside(info.pagesBeside);
    BindPage(page, target);
    slotPage = page;
    // While the page is opening, SubWindowActivated does not call ActivatePage for it, even if
    // addSubWindow makes it active.
    page->SetOpening(true);
    QMdiSubWindow* window = area_.addSubWindow(page);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromStdString(info.title));
    // Catches windows destroyed without a pageClosing signal; the QPointer skips the call if the
    // page was destroyed first.
    connect(window, &QObject::destroyed, this, [this, p = QPointer<CPageWindow>(page)] {
        if (p) PageClosing(p);
    });
    MakeCurrent(page);
    openLocked_ = false;

    // Placement needs the sub-window as the page's parent, so it runs after addSubWindow.
    PlacePage(page);
    page->SetOpening(false);
    page->LoadScript();

    // Recording rebuilds the Recent Pages children, so the item is selected again afterwards.
    tree_.RecordRecentPage(target);
    view_->Tree().SelectItem(target);
    view_->Tree().ShowRecentPages(tree_);  // scrolls "Recent Pages" into view
    MakeCurrent(page);
    page->StartPageTimer(0);
}

// No group or script is given, so the lookup falls back to the page name.
bool CPagesController::OpenSearchResult(const std::string& pageName, const std::string& variable) {
    SSearchEntry row;
    row.page = pageName;
    row.variable = variable;
    return OpenSearchResult(row);
}

bool CPagesController::OpenSearchResult(const SSearchEntry& row) {
    const int item = tree_.FindSearchPage(row.group, row.script, row.page);
    if (item < 0) return false;
    const std::string& variable = row.variable;
    // An already open variables page gets the focus request directly. Otherwise the request waits
    // in focusRequest_ for CreatePage.
    if (auto open = openPages_.find(item); open != openPages_.end() && open->second) {
        if (auto* variables = qobject_cast<CVariablesPageWindow*>(open->second.data());
            variables && !variable.empty()) {
            variables->Variables().SetFocusRequest(variable);
            variables->ForgetStoredSize();
        }
    } else {
        focusRequest_ = variable;
    }
    OpenItem(item);
    // Cleared even if OpenItem created no page, so a stale request cannot reach a later page.
    focusRequest_.clear();
    return true;
}

bool CPagesController::OpenPagePath(const std::string& path) {
    const int item = tree_.ResolvePath(path);
    if (item < 0) return false;
    OpenItem(item);
    return true;
}

// The page is linked to its tree item. Its signals are wired so that closing, becoming current and
// tree-selection requests reach the controller.
void CPagesController::BindPage(CPageWindow* page, int treeItem) {
    page->SetTreeItem(treeItem);
    openPages_[treeItem] = page;
    connect(page, &CPageWindow::pageClosing, this, [this](CPageWindow* p) { PageClosing(p); });
    connect(page, &CPageWindow::pageBecameCurrent, this, [this](CPageWindow* p) { MakeCurrent(p); });
    connect(page, &CPageWindow::selectTreeItemRequested, this, [this](int item) {
        // syncing_ makes SelectionChanged ignore the selection change this request causes.
        syncing_ = true;
        view_->Tree().SelectItem(item);
        syncing_ = false;
    });
}

// This can run several times for one page (directly, from pageClosing, from destroyed). Each step
// only clears state, so later calls change nothing besides stopping the timer again.
void CPagesController::PageClosing(CPageWindow* page) {
    if (page == nullptr) return;
    page->StopPageTimer();
    for (auto it = openPages_.begin(); it != openPages_.end();) {
        // Entries whose page is already gone are pruned in the same pass.
        it = (it->second == page || !it->second) ? openPages_.erase(it) : std::next(it);
    }
    CPageWindow* other = nullptr;
    if (calibrationPage_ == page) {
        calibrationPage_ = nullptr;
        other = livePage_;
    } else if (livePage_ == page) {
        livePage_ = nullptr;
        other = calibrationPage_;
    } else {
        other = nullptr;  // not a slot page (the settings page) or its slot was cleared already
    }
    if (activated_ == page) activated_ = nullptr;
    if (current_ == page) {
        current_ = nullptr;
        if (view_) view_->SetHelpText({});
        emit currentPageChanged(nullptr);
    }
    // The page left in the other slot takes over the area, except during a replacement or
    // CloseAll.
    if (other != nullptr && !replacing_ && !closingAll_) TakeOverArea(other);
}

void CPagesController::TakeOverArea(CPageWindow* page) {
    // The page left alone fills the area and becomes the one the user works with.
    if (auto* window = qobject_cast<QMdiSubWindow*>(page->parentWidget())) {
        window->showMaximized();
        ActivateWindowOf(page);
    }
    page->RefreshPage();
    MakeCurrent(page);
    page->StartPageTimer(0);
    if (view_) view_->Tree().ShowRecentPages(tree_);
}

// The help text is always refreshed, but currentPageChanged is only emitted when the page actually
// changes.
void CPagesController::MakeCurrent(CPageWindow* page) {
    if (page == nullptr) return;
    const bool changed = current_ != page;
    current_ = page;
    if (view_) view_->SetHelpText(page->PageHelpText());
    if (changed) emit currentPageChanged(page);
}

void CPagesController::PlacePage(CPageWindow* page) {
    auto* window = qobject_cast<QMdiSubWindow*>(page->parentWidget());
    if (window == nullptr) return;
    CPageWindow* other = SlotOf(page->PageClass()) == ESlot::Calibration ? livePage_ : calibrationPage_;
    auto* otherWindow = other ? qobject_cast<QMdiSubWindow*>(other->parentWidget()) : nullptr;
    // A placement callback, when set, decides the layout on its own.
    if (placement_) {
        placement_(window, SlotOf(page->PageClass()), otherWindow);
        return;
    }
    if (otherWindow != nullptr && area_.viewMode() == QMdiArea::SubWindowView) {
        // Tiled side by side: the calibration page on the left.
        const QRect r = area_.viewport()->rect();
        // For example, a viewport 1001 wide gives the calibration page x 0 and width 500, and the
        // live page x 500 and width 501.
        const int half = r.width() / 2;
        const bool left = SlotOf(page->PageClass()) == ESlot::Calibration;
        otherWindow->showNormal();
        window->showNormal();
        window->setGeometry(left ? 0 : half, 0, half, r.height());
        otherWindow->setGeometry(left ? half : 0, 0, r.width() - half, r.height());
    } else {
        window->showMaximized();
    }
}

void CPagesController::ActivateWindowOf(CPageWindow* page) {
    if (auto* window = qobject_cast<QMdiSubWindow*>(page->parentWidget())) {
        // syncing_ makes SelectionChanged ignore tree selection changes that follow from this
        // activation.
        syncing_ = true;
        area_.setActiveSubWindow(window);
        syncing_ = false;
    }
}

void CPagesController::SelectionChanged(int treeItem) {
    // Selecting a tree item only brings an already open page forward; opening happens through
    // openRequested.
    if (syncing_) return;
    auto it = openPages_.find(treeItem);
    if (it == openPages_.end() || !it->second) return;
    ActivateWindowOf(it->second);
    MakeCurrent(it->second);
}

void CPagesController::SubWindowActivated(QMdiSubWindow* window) {
    auto* page = window ? qobject_cast<CPageWindow*>(window->widget()) : nullptr;
    // A null window, with nothing active, sets activated_ to null after deactivating the previous
    // page.
    if (page == activated_) return;
    if (activated_) activated_->DeactivatePage();
    activated_ = page;
    // activated_ is updated even when activation is held back for an opening page or during the
    // lock.
    if (page != nullptr && !page->IsOpening() && !openLocked_) {
        page->ActivatePage();
        MakeCurrent(page);
    }
}

void CPagesController::PauseTimers() {
    if (calibrationPage_) calibrationPage_->StopPageTimer();
    if (livePage_) livePage_->StopPageTimer();
}

void CPagesController::ResumeTimers() {
    // Each slot page is refreshed before its timer starts again.
    for (CPageWindow* page : {calibrationPage_.data(), livePage_.data()}) {
        if (page == nullptr) continue;
        page->RefreshPage();
        page->StartPageTimer(0);
    }
}

void CPagesController::RefreshActivePage() {
    CPageWindow* page = current_;
    if (page == nullptr) return;
    PauseTimers();
    // The stored size is forgotten before the refresh.
    if (auto* variables = qobject_cast<CVariablesPageWindow*>(page)) variables->ForgetStoredSize();
    page->RefreshPage();
    ResumeTimers();
}

void CPagesController::ReloadOpenPages() {
    // Covers every page window in the area, including the settings page.
    for (CPageWindow* page : OpenPages()) {
        if (auto* variables = qobject_cast<CVariablesPageWindow*>(page)) variables->ForgetStoredSize();
        page->ReloadPage();
    }
}

void CPagesController::CloseAll() {
    // If the area is already destroyed, only the bindings are forgotten.
    if (!areaAlive_) {
        openPages_.clear();
        return;
    }
    // closingAll_ keeps PageClosing from making a remaining page take over the area.
    closingAll_ = true;
    for (QMdiSubWindow* window : area_.subWindowList()) {
        if (auto* page = qobject_cast<CPageWindow*>(window->widget())) PageClosing(page);
        window->close();
        // The window is deleted at once rather than left for the deferred delete-on-close.
        delete window;
    }
    openPages_.clear();
    closingAll_ = false;
}

void CPagesController::SetTimerInterval(int milliseconds) {
    PauseTimers();
    // Only the 10 ms floor applies here, unlike the constructor's one-hour cap. Slot timers are
    // stopped and restarted around the change.
    timerInterval_ = std::max(10, milliseconds);
    for (CPageWindow* page : OpenPages()) page->SetTimerPeriod(timerInterval_);
    ResumeTimers();
}

void CPagesController::SetPageHelpText(const std::string& text) {
    if (current_ == nullptr) return;
    current_->SetPageHelpText(text);
    view_->SetHelpText(text);
}

// Returns pages in the order of the area's sub-window list; it is empty once the area is gone.
std::vector<CPageWindow*> CPagesController::OpenPages() const {
    std::vector<CPageWindow*> pages;
    if (!areaAlive_) return pages;
    for (QMdiSubWindow* window : area_.subWindowList()) {
        if (auto* page = qobject_cast<CPageWindow*>(window->widget())) pages.push_back(page);
    }
    return pages;
}

std::string CPagesController::PagePathOf(const CPageWindow* page) const {
    // A page with no bound item (-1) gives an empty path.
    return page == nullptr ? std::string() : tree_.PagePath(page->TreeItem());
}

void CPagesController::ShowHelpText(const std::string& text) {
    if (view_) view_->SetHelpText(text);
}

void CPagesController::ShowCurrentPageHelp() {
    if (view_) view_->SetHelpText(current_ ? current_->PageHelpText() : std::string());
}

}  // namespace vantor::pages
