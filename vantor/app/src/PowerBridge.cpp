/*
 * Connects system sleep and wake to the main frame's link. Logind's PrepareForSleep signal on the
 * system D-Bus reaches OnPrepareForSleep, CPowerState decides what to do, and Carry connects or
 * disconnects. An idle callback on the busy state finishes a sleep that arrived in the middle of
 * an operation.
 */
#include "vantor/app/PowerBridge.h"

#include <QDBusConnection>

#include "vantor/app/MainFrame.h"

namespace vantor::app {

CPowerBridge::CPowerBridge(CMainFrame& frame, CBusyState& busy, QObject* parent)
    : QObject(parent), frame_(frame), busy_(busy) {
    busy_.AddIdleCallback([this] { Carry(state_.OperationEnded(frame_.IsOnline())); });
    QDBusConnection bus = QDBusConnection::systemBus();
    // With no system bus nothing is subscribed, but the idle callback above stays registered.
    if (!bus.isConnected()) return;
    listening_ =
        bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                    "PrepareForSleep", this, SLOT(OnPrepareForSleep(bool)));
}

void CPowerBridge::OnPrepareForSleep(bool sleeping) {
    const bool online = frame_.IsOnline();
    Carry(sleeping ? state_.Suspend(online, busy_.IsBusy()) : state_.Resume(online));
}

void CPowerBridge::Carry(EPowerAction action) {
    switch (action) {
        case EPowerAction::Disconnect:
            frame_.Disconnect();
            break;
        case EPowerAction::Connect:
            frame_.Connect();
            break;
        case EPowerAction::None:
            break;
    }
}

}  // namespace vantor::app
