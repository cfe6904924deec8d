#include "vantor/app/PowerEvents.h"

namespace vantor::app {

// Counts nested busy scopes and turns sleep, wake and operation-end events into link actions. A
// sleep while connected and busy only sets pending_, and OperationEnded disconnects later. Resume
// reconnects only when the link was up at sleep and is down now.
void CBusyState::Leave() {
    if (depth_ == 0) return;
    // Idle callbacks fire only as the outermost scope leaves; an extra Leave at zero is ignored.
    if (--depth_ != 0) return;
    for (const auto& callback : idle_)
        if (callback) callback();
}

EPowerAction CPowerState::Suspend(bool connected, bool busy) {
    wasConnected_ = connected;
    pending_ = false;
    if (!connected) return EPowerAction::None;
    if (busy) {
        pending_ = true;
        return EPowerAction::None;
    }
    return EPowerAction::Disconnect;
}

EPowerAction CPowerState::OperationEnded(bool connected) {
    if (!pending_) return EPowerAction::None;
    pending_ = false;
    return connected ? EPowerAction::Disconnect : EPowerAction::None;
}

EPowerAction CPowerState::Resume(bool connected) {
    // Woken before the operation ended: the link was never closed, so there is nothing to undo.
    pending_ = false;
    const bool reconnect = wasConnected_ && !connected;
    wasConnected_ = false;
    return reconnect ? EPowerAction::Connect : EPowerAction::None;
}

}  // namespace vantor::app
