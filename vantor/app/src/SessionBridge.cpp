#include "vantor/app/SessionBridge.h"

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"

#ifdef VANTOR_APP_HAVE_SESSION
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionView.h"
#endif

namespace vantor::app {

#ifdef VANTOR_APP_HAVE_SESSION

namespace {

// What the session shows, shown by the main window.
class CFrameSessionView final : public session::ISessionView {
  public:
    explicit CFrameSessionView(CMainFrame& frame) : frame_(frame) {}
    void SetWindowTitle(const std::string& title) override { frame_.SetWindowTitle(title); }
    void ShowConnectState(const session::SConnectButtonState& state) override {
        frame_.ShowConnectState(state.online, state.caption);
    }
    void ShowSaveIndicator(const session::SSaveIndicatorState& state) override {
        frame_.ShowSaveIndicatorState(state.visible, state.unsaved);
    }
    void EnableSaveCalibration() override { frame_.SetCommandEnabled(kCmdSaveCalAs, true); }
    void SetProgressToEnd() override { frame_.ProgressToEnd(); }
    void RefreshPages() override { frame_.RefreshActivePage(); }

  private:
    CMainFrame& frame_;
};

}  // namespace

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

bool CSessionBridge::Available() { return true; }

bool CSessionBridge::IsOnline(bool& online) const {
    online = impl_->session.IsOnline();
    return true;
}

bool CSessionBridge::SetOnline(bool online) {
    impl_->session.SetOnline(online);
    return true;
}

bool CSessionBridge::GoOffline(bool stopLink) {
    impl_->session.GoOffline(stopLink);
    return true;
}

bool CSessionBridge::RefreshSaveIndicator() {
    impl_->session.RefreshSaveIndicator();
    return true;
}

void CSessionBridge::ToggleConnection() { impl_->session.ToggleConnection(&impl_->ui); }

void CSessionBridge::SaveIndicatorClicked() { impl_->session.SaveToEcu(); }

void CSessionBridge::Close() { impl_->session.Close(); }

#else  // no ECU session in this build

struct CSessionBridge::SImpl {};

CSessionBridge::CSessionBridge(CMainFrame&, ecu::CInterface&, common::ISettingsStore&,
                               common::IUserInteraction&) {}

bool CSessionBridge::Available() { return false; }
bool CSessionBridge::IsOnline(bool&) const { return false; }
bool CSessionBridge::SetOnline(bool) { return false; }
bool CSessionBridge::GoOffline(bool) { return false; }
bool CSessionBridge::RefreshSaveIndicator() { return false; }
void CSessionBridge::ToggleConnection() {}
void CSessionBridge::SaveIndicatorClicked() {}
void CSessionBridge::Close() {}

#endif

CSessionBridge::~CSessionBridge() = default;

bool CSessionBridge::SaveCalibration() { return false; }

}  // namespace vantor::app
