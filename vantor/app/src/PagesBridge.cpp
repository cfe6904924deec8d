#include "vantor/app/PagesBridge.h"

#include <QFileInfo>
#include <QLabel>

#include "vantor/app/MainFrame.h"
#include "vantor/app/OpenedViews.h"

#ifdef VANTOR_APP_HAVE_PAGES
#include "vantor/pages/PageWindow.h"  // the controller header needs the complete page type
#include "vantor/pages/PagesController.h"
#ifdef VANTOR_APP_HAVE_MAPPAGE
#include "vantor/pages/map/MapPageWindow.h"
#endif
#endif

namespace vantor::app {

#ifdef VANTOR_APP_HAVE_PAGES

struct CPagesBridge::SImpl {
    SImpl(CMainFrame& f, ecu::CInterface& iface, common::ISettingsStore& settings,
          common::IUserInteraction& ui)
        : frame(f), settings(settings), controller(*f.MdiArea(), iface, f, settings, ui) {
#ifdef VANTOR_APP_HAVE_MAPPAGE
        // The controller sets the script path and loads the script once the page is placed.
        controller.SetPageFactory(pages::EPageClass::Map, [](const pages::SPageOpenInfo& info) {
            return static_cast<pages::CPageWindow*>(new pages::CMapPageWindow(*info.context, info.site));
        });
#endif
    }
    CMainFrame& frame;
    common::ISettingsStore& settings;
    pages::CPagesController controller;
};

CPagesBridge::CPagesBridge(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore& settings,
                           common::IUserInteraction& ui)
    : impl_(std::make_unique<SImpl>(frame, iface, settings, ui)) {}

bool CPagesBridge::Available() { return true; }

void CPagesBridge::Rebuild(const std::string& folder) {
    impl_->controller.Rebuild(folder);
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
    if (!current.empty()) impl_->controller.OpenPagePath(current);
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

void CPagesBridge::FocusTree() {
    if (QWidget* tree = impl_->controller.TreeWidget()) tree->setFocus();
}

#else  // no page tree in this build: the pane names the script folder

namespace {

QWidget* MakeNotice(const std::string& folder) {
    auto* notice = new QLabel;
    notice->setObjectName("EcuPanePlaceholder");
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->setWordWrap(true);
    notice->setMargin(12);
    notice->setAutoFillBackground(true);
    QPalette pal = notice->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, QColor(110, 118, 128));
    notice->setPalette(pal);
    const QString name =
        folder.empty() ? QString("(none)") : QFileInfo(QString::fromStdString(folder)).fileName();
    notice->setText(
        QString("<b>Script folder</b><br>%1<br><br>No page tree in this build.").arg(name.toHtmlEscaped()));
    notice->setToolTip(QString::fromStdString(folder));
    return notice;
}

}  // namespace

struct CPagesBridge::SImpl {
    explicit SImpl(CMainFrame& f) : frame(f) {}
    CMainFrame& frame;
};

CPagesBridge::CPagesBridge(CMainFrame& frame, ecu::CInterface&, common::ISettingsStore&,
                           common::IUserInteraction&)
    : impl_(std::make_unique<SImpl>(frame)) {}

bool CPagesBridge::Available() { return false; }

void CPagesBridge::Rebuild(const std::string& folder) { impl_->frame.SetEcuPaneWidget(MakeNotice(folder)); }
void CPagesBridge::ReloadOpenPages() {}
void CPagesBridge::RefreshActivePage() {}
void CPagesBridge::PauseOpenPages() {}
void CPagesBridge::ResumeOpenPages() {}
void CPagesBridge::ShowHelpText(const std::string&) {}
void CPagesBridge::RestoreSession() {}
void CPagesBridge::SaveSession() {}
void CPagesBridge::FocusTree() {}

#endif

CPagesBridge::~CPagesBridge() = default;

}  // namespace vantor::app
