/*
 * Gives the page controller a factory for scope pages and forwards each page's record flag to the
 * frame. It also manages an Edit Custom Plots command that is shown and enabled only while the
 * current page is a custom scope page. Every connection uses the alive object as its context, so
 * each one is cut when the bridge is destroyed.
 */
#include "vantor/app/ScopeBridge.h"

#include <QAction>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/live/scope/ScopePageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {

namespace {

constexpr const char* kEditCustomPlotsText = "Edit Custom Plots";

// Returns null both for pages that are not scope pages and for scope pages that are not custom.
live::CScopePageWindow* CustomScopePage(pages::CPageWindow* page) {
    auto* scope = qobject_cast<live::CScopePageWindow*>(page);
    return scope != nullptr && scope->IsCustomPage() ? scope : nullptr;
}

}  // namespace

struct CScopeBridge::SImpl {
    SImpl(CMainFrame& f, pages::CPagesController& c) : frame(f), controller(c) {
        controller.SetPageFactory(pages::EPageClass::Scope, [this](const pages::SPageOpenInfo& info) {
            auto* page = new live::CScopePageWindow(*info.context, info.site);
            QObject::connect(page, &live::CScopePageWindow::recordFlagChanged, &alive,
                             [this](bool on) { frame.SetRecording(on); });
            return static_cast<pages::CPageWindow*>(page);
        });
        // An existing frame action with this command id is reused; otherwise one is made, parented
        // to the frame.
        action = frame.Action(kCmdEditCustomPlots);
        if (action == nullptr) {
            // The main window has no such command of its own: the bridge adds it beside the others.
            action = new QAction(frame.style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                 kEditCustomPlotsText, &frame);
            action->setData(kCmdEditCustomPlots);
            // The object name follows the Command<id> pattern, so the made action can be found
            // like the frame's own.
            action->setObjectName(QString("Command%1").arg(kCmdEditCustomPlots));
            // It goes on the page-commands toolbar when one is found, and otherwise only onto the
            // frame itself.
            if (auto* bar = frame.findChild<QToolBar*>(CMainFrame::kPageCommandsBarName)) {
                bar->addAction(action);
            } else {
                frame.addAction(action);
            }
        }
        // Sets the command's state for the page already current, before any change signal comes.
        Follow(controller.CurrentPage());
        QObject::connect(&controller, &pages::CPagesController::currentPageChanged, &alive,
                         [this](pages::CPageWindow* page) { Follow(page); });
        QObject::connect(action, &QAction::triggered, &alive, [this] {
            if (live::CScopePageWindow* page = CustomScopePage(controller.CurrentPage()))
                page->EditCustomPlots();
        });
    }

    // Clears the factory so the controller cannot call a lambda that holds the freed this.
    ~SImpl() { controller.SetPageFactory(pages::EPageClass::Scope, nullptr); }

    // The command is there only while a custom scope page is current.
    void Follow(pages::CPageWindow* page) {
        if (!action) return;
        const bool custom = CustomScopePage(page) != nullptr;
        action->setVisible(custom);
        action->setEnabled(custom);
    }

    CMainFrame& frame;
    pages::CPagesController& controller;
    // Guarded because the frame owns the action; Follow skips its work once the action is gone.
    QPointer<QAction> action;
    // Context of the connections: they go with the bridge.
    QObject alive;
};

CScopeBridge::CScopeBridge(CMainFrame& frame, pages::CPagesController& controller)
    : impl_(std::make_unique<SImpl>(frame, controller)) {}

CScopeBridge::~CScopeBridge() = default;

}  // namespace vantor::app
