/*
 * Wires live gauge pages into the main window. Install registers the factory that creates gauge
 * pages, connects the Record command, and adds the Edit Custom Gauges action to the page tool bar.
 * The action follows the controller's currentPageChanged signal and is visible only while the
 * current page is a custom gauges page. The bridge's destructor deletes it.
 */
#include "vantor/app/LiveBridge.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/live/gauges/GaugesPageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {

namespace {

constexpr const char* kEditCustomGaugesText = "Edit Custom Gauges";

// qobject_cast gives null both for a null page and for a page of any other class, so callers need
// only one null check.
live::CGaugesPageWindow* AsGaugesPage(pages::CPageWindow* page) {
    return qobject_cast<live::CGaugesPageWindow*>(page);
}

}  // namespace

struct CLiveBridge::SImpl {
    SImpl(CMainFrame& f, pages::CPagesController& c) : frame(f), controller(c) {}

    void Install() {
        controller.SetPageFactory(pages::EPageClass::Gauges, [this](const pages::SPageOpenInfo& info) {
            auto* page = new live::CGaugesPageWindow(*info.context, info.site);
            // The record flag is the main window's: the "Record" command and the page share it.
            page->Gauges().SetRecordFlagAccess([this] { return frame.IsRecording(); },
                                               [this](bool on) { frame.SetRecording(on); });
            return static_cast<pages::CPageWindow*>(page);
        });

        if (QAction* record = frame.Action(kCmdRecord)) {
            // Record acts on the controller's LivePage(), not on CurrentPage(), so the command
            // reaches the live gauges even when another page is in front.
            QObject::connect(record, &QAction::triggered, record, [this] { ToggleRecording(); });
        }

        // Not a menu command: it appears on the page tool bar while a custom gauges page is current.
        editCustom = new QAction(frame.style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                 kEditCustomGaugesText, &frame);
        editCustom->setData(kCmdEditCustomGauges);
        editCustom->setObjectName(QString("Command%1").arg(kCmdEditCustomGauges));
        editCustom->setVisible(false);
        QObject::connect(editCustom, &QAction::triggered, editCustom, [this] { EditCustomGauges(); });
        // Without a page bar the action is attached to no tool bar and can be reached only through
        // EditCustomGaugesAction().
        if (auto* bar = frame.findChild<QToolBar*>(CMainFrame::kPageCommandsBarName))
            bar->addAction(editCustom);
        // The action is the connection's context, so the connection ends when the action is
        // destroyed.
        QObject::connect(&controller, &pages::CPagesController::currentPageChanged, editCustom,
                         [this](pages::CPageWindow* page) { ShowEditCustom(page); });
    }

    void ToggleRecording() {
        live::CGaugesPageWindow* page = AsGaugesPage(controller.LivePage());
        if (page == nullptr) return;
        page->Gauges().ToggleRecording();
        // update() repaints the page, so the new record state shows at once.
        page->update();
    }

    void ShowEditCustom(pages::CPageWindow* page) {
        live::CGaugesPageWindow* gauges = AsGaugesPage(page);
        editCustom->setVisible(gauges != nullptr && gauges->IsCustomPage());
    }

    void EditCustomGauges() {
        live::CGaugesPageWindow* page = AsGaugesPage(controller.CurrentPage());
        // The current page is checked again when the command fires; the state at the time the
        // action was shown is not relied on.
        if (page == nullptr || !page->IsCustomPage()) return;
        // The controller's timers are paused while the editor runs and resumed afterwards, so the
        // pages stop updating during the edit.
        controller.PauseTimers();
        page->EditCustomGauges();
        controller.ResumeTimers();
    }

    CMainFrame& frame;
    pages::CPagesController& controller;
    // QPointer becomes null if the action is deleted elsewhere, for example by its parent, the
    // frame; the destructor relies on this.
    QPointer<QAction> editCustom;
};

CLiveBridge::CLiveBridge(CMainFrame& frame, pages::CPagesController& controller)
    : impl_(std::make_unique<SImpl>(frame, controller)) {
    impl_->Install();
}

CLiveBridge::~CLiveBridge() {
    // The frame, which is the action's parent, outlives the bridge, so the action is deleted here.
    // Deleting it also removes the connections whose lambdas capture this impl; the QPointer check
    // skips an action that is already gone.
    if (impl_->editCustom) delete impl_->editCustom.data();
}

QAction* CLiveBridge::EditCustomGaugesAction() const { return impl_->editCustom; }

}  // namespace vantor::app
