/*
 * Sends online state and going offline to the attached session, or to the inner window when none
 * is attached.
 */
#include "vantor/session/SessionHostWindow.h"

#include "vantor/session/EcuSession.h"

namespace vantor::session {

bool CSessionHostWindow::IsOnline() const {
    return session_ != nullptr ? session_->IsOnline() : inner_.IsOnline();
}

void CSessionHostWindow::GoOffline(bool stopLink) {
    if (session_ != nullptr)
        session_->GoOffline(stopLink);
    else
        inner_.GoOffline(stopLink);
}

void CSessionHostWindow::RefreshSaveIndicator() {
    // The inner indicator is refreshed first, then the session's.
    inner_.RefreshSaveIndicator();
    if (session_ != nullptr) session_->RefreshSaveIndicator();
}

}  // namespace vantor::session
