#include "vantor/app/PagesBridge.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/OpenedViews.h"
#include "vantor/app/PageAreaPlacer.h"
#include "vantor/app/SearchDialog.h"
#include "vantor/app/SettingsPageHost.h"
#include "vantor/app/SettingsPageWindow.h"
#include "vantor/pages/EcuPane.h"
#include "vantor/pages/PageWindow.h"  // the controller header needs the complete page type
#include "vantor/pages/PagesController.h"
#include "vantor/pages/VariablesPageWindow.h"
#include "vantor/pages/map/MapPageWindow.h"

namespace vantor::app {

namespace {

// Recent Pages entries under this top-level item are the ones F2 and F3 step through.
constexpr const char* kCalibrationPathPrefix = "Calibration|";

}  // namespace

struct CPagesBridge::SImpl {
    SImpl(CMainFrame& f, ecu::CInterface& iface, common::ISettingsStore& settings,
          common::IUserInteraction& ui)
        : frame(f),
          settings(settings),
          controller(*f.MdiArea(), iface, f, settings, ui),
          placer(*f.MdiArea(), settings),
          settingsHost(f, iface, settings, controller) {
        controller.SetPageFactory(pages::EPageClass::Settings,
                                  [this, &iface, &ui](const pages::SPageOpenInfo&) {
                                      return static_cast<pages::CPageWindow*>(
                                          new CSettingsPageWindow(this->settings, ui, iface, settingsHost));
                                  });
        controller.SetPlacementPolicy([this](QMdiSubWindow* window, pages::ESlot slot, QMdiSubWindow* other) {
            placer.Place(window, slot, other);
        });
        // The controller sets the script path and loads the script once the page is placed.
        controller.SetPageFactory(pages::EPageClass::Map, [](const pages::SPageOpenInfo& info) {
            return static_cast<pages::CPageWindow*>(new pages::CMapPageWindow(*info.context, info.site));
        });
    }
    CMainFrame& frame;
    common::ISettingsStore& settings;
    pages::CPagesController controller;
    CPageAreaPlacer placer;
    CSettingsPageHost settingsHost;
};

CPagesBridge::CPagesBridge(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore& settings,
                           common::IUserInteraction& ui)
    : impl_(std::make_unique<SImpl>(frame, iface, settings, ui)) {
    if (QAction* search = frame.Action(kCmdSearch)) {
        QObject::connect(search, &QAction::triggered, &impl_->controller, [this] { Search(); });
    }
}

void CPagesBridge::Search() {
    // Opened from the last scan's index; the chosen page opens from the tree and, for a variable,
    // the page puts the focus on it once laid out.
    CSearchDialog dialog(impl_->controller.Catalog().SearchIndex(), &impl_->frame);
    int result = QDialog::Rejected;
    if (searchHook_) {
        searchHook_(dialog);
        result = dialog.result();
    } else {
        result = dialog.exec();
    }
    if (result == QDialog::Accepted && dialog.Chosen()) impl_->controller.OpenSearchResult(*dialog.Chosen());
}

CPagesBridge::~CPagesBridge() = default;

pages::CPagesController& CPagesBridge::Controller() { return impl_->controller; }

void CPagesBridge::Rebuild(const std::string& folder) {
    impl_->controller.Rebuild(folder);
    impl_->frame.SetCommandEnabled(kCmdSearch, true);
    impl_->controller.SetTimerInterval(static_cast<int>(impl_->frame.TimerInterval()));
    if (impl_->frame.EcuPaneWidget() != impl_->controller.TreeWidget())
        impl_->frame.SetEcuPaneWidget(impl_->controller.TreeWidget());
}

void CPagesBridge::ReloadOpenPages() { impl_->controller.ReloadOpenPages(); }
void CPagesBridge::RefreshActivePage() { impl_->controller.RefreshActivePage(); }
void CPagesBridge::PauseOpenPages() { impl_->controller.PauseTimers(); }
void CPagesBridge::ResumeOpenPages() { impl_->controller.ResumeTimers(); }
void CPagesBridge::ShowHelpText(const std::string& text) { impl_->controller.SetPageHelpText(text); }

void CPagesBridge::RestoreSession() {
    const SOpenedViews views = COpenedViews::Load(impl_->settings);
    for (const std::string& path : views.paths) impl_->controller.OpenPagePath(path);
    const std::string current = views.CurrentPath();
    if (current.empty()) return;
    // Only a page that is still open becomes current: one replaced by a later page of its slot
    // (a hand-edited session) must not come back and close the other.
    for (pages::CPageWindow* page : impl_->controller.OpenPages()) {
        if (impl_->controller.PagePathOf(page) == current) {
            impl_->controller.OpenPagePath(current);
            return;
        }
    }
}

void CPagesBridge::SaveSession() {
    std::vector<std::string> paths;
    int current = -1;
    for (pages::CPageWindow* page : impl_->controller.OpenPages()) {
        if (page == impl_->controller.CurrentPage()) current = static_cast<int>(paths.size());
        paths.push_back(impl_->controller.PagePathOf(page));
    }
    COpenedViews::Save(impl_->settings, paths, current);
}

void CPagesBridge::FrameResized() {
    auto* page = qobject_cast<pages::CVariablesPageWindow*>(impl_->controller.CurrentPage());
    if (page == nullptr) return;
    QMdiSubWindow* active = impl_->frame.MdiArea()->activeSubWindow();
    if (active == nullptr || active->widget() != page) return;
    impl_->controller.RefreshActivePage();
}

QWidget* CPagesBridge::CurrentPageWidget() const { return impl_->controller.CurrentPage(); }

void CPagesBridge::FocusTree() {
    // The tree itself, not the pane around it: the pane takes no keys, so the arrows would walk nothing.
    if (impl_->controller.TreeWidget() != nullptr) impl_->controller.OptionsView().Tree().setFocus();
}

bool CPagesBridge::OfferKey(int key, Qt::KeyboardModifiers modifiers) {
    pages::CPagesController& controller = impl_->controller;
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
        if (controller.CurrentPage() != nullptr) StepRecentPages(key == Qt::Key_F3);
        return true;
    }
    pages::CPageWindow* page = controller.CurrentPage();
    return page != nullptr && page->PreTranslatePageKey(key, modifiers);
}

void CPagesBridge::StepRecentPages(bool forwards) {
    pages::CPagesController& controller = impl_->controller;
    const std::string open = controller.PagePathOf(controller.CalibrationPage());
    std::vector<std::string> candidates;
    for (const std::string& path : controller.TreeModel().RecentPages()) {
        if (path.rfind(kCalibrationPathPrefix, 0) == 0 && path != open) candidates.push_back(path);
    }
    if (candidates.empty()) return;
    // The list is most recent first and opening a page moves it to the front: backwards (F2)
    // goes back to the page used before, forwards (F3) to the one used longest ago, so pressing
    // F3 again and again visits every recent calibration page in turn.
    controller.OpenPagePath(forwards ? candidates.back() : candidates.front());
}

}  // namespace vantor::app
