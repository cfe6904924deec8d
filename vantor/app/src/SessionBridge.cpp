/*
 * Adapts the ECU session to the main window. CFrameSessionView turns each display request from the
 * session into a frame call. CSessionBridge forwards connect, disconnect, offline and save
 * requests to the session and passes the user-interaction object where the session may need to ask
 * the user.
 */
#include "vantor/app/SessionBridge.h"

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionView.h"

namespace vantor::app {

namespace {

// What the session shows, shown by the main window.
class CFrameSessionView final : public session::ISessionView {
  public:
    // Each override forwards to one frame method and passes only the state fields the frame uses.
    explicit CFrameSessionView(CMainFrame& frame) : frame_(frame) {}
    void SetWindowTitle(const std::string& title) override { frame_.SetWindowTitle(title); }
    void ShowConnectState(const session::SConnectButtonState& state) override {
        frame_.ShowConnectState(state.online, state.caption);
    }
    void ShowSaveIndicator(const session::SSaveIndicatorState& state) override {
        frame_.ShowSaveIndicatorState(state.visible, state.unsaved);
    }
    // This only ever enables Save Cal As; nothing in this class disables it.
    void EnableSaveCalibration() override { frame_.SetCommandEnabled(kCmdSaveCalAs, true); }
    void SetProgressToEnd() override { frame_.ProgressToEnd(); }
    void RefreshPages() override { frame_.RefreshActivePage(); }

  private:
    CMainFrame& frame_;
};

}  // namespace

// view is declared before session, which is given it at construction, so view is built first and
// destroyed last.
struct CSessionBridge::SImpl {
    SImpl(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui)
        : view(frame), session(iface, view), ui(ui) {}
    CFrameSessionView view;
    session::CEcuSession session;
    common::IUserInteraction& ui;
};

CSessionBridge::CSessionBridge(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore&,
                               common::IUserInteraction& ui)
    : impl_(std::make_unique<SImpl>(frame, iface, ui)) {}

bool CSessionBridge::IsOnline() const { return impl_->session.IsOnline(); }

void CSessionBridge::SetOnline(bool online) { impl_->session.SetOnline(online); }

void CSessionBridge::GoOffline(bool stopLink) { impl_->session.GoOffline(stopLink); }

void CSessionBridge::RefreshSaveIndicator() { impl_->session.RefreshSaveIndicator(); }

// Connecting can ask the user, so ui goes along; Disconnect takes none.
void CSessionBridge::ToggleConnection() { impl_->session.ToggleConnection(&impl_->ui); }

void CSessionBridge::Connect() { impl_->session.Connect(&impl_->ui); }

void CSessionBridge::Disconnect() { impl_->session.Disconnect(); }

// A click on the save indicator is handled as the session's SaveToEcu.
void CSessionBridge::SaveIndicatorClicked() { impl_->session.SaveToEcu(); }

void CSessionBridge::Close() { impl_->session.Close(); }

CSessionBridge::~CSessionBridge() = default;

bool CSessionBridge::SaveCalibration() { return false; }

}  // namespace vantor::app
