/*
 * Forwards each host call to the window that Target() returns. The two queries, IsOnline and
 * IsRecording, first check window_ for null and answer false when there is no window; the commands
 * call Target() without that check.
 */
#include "vantor/app/HostRelay.h"

namespace vantor::app {

// With no window attached the answer is false, not a call through a null pointer.
bool CHostRelay::IsOnline() const { return window_ != nullptr && window_->IsOnline(); }
void CHostRelay::GoOffline(bool stopLink) { Target().GoOffline(stopLink); }
void CHostRelay::SetStatusText(const std::string& text) { Target().SetStatusText(text); }
void CHostRelay::SetEcuPaneText(const std::string& text) { Target().SetEcuPaneText(text); }
void CHostRelay::SetProgressRange(int low, int high) { Target().SetProgressRange(low, high); }
void CHostRelay::SetProgressValue(int value) { Target().SetProgressValue(value); }
void CHostRelay::SetPageHelpText(const std::string& text) { Target().SetPageHelpText(text); }
void CHostRelay::RefreshSaveIndicator() { Target().RefreshSaveIndicator(); }
void CHostRelay::PumpMessages() { Target().PumpMessages(); }
void CHostRelay::AddRecentFile(const std::string& path) { Target().AddRecentFile(path); }
void CHostRelay::HideForDialog() { Target().HideForDialog(); }
void CHostRelay::RestoreAfterDialog() { Target().RestoreAfterDialog(); }
void CHostRelay::ModalBoxShow(bool show) { Target().ModalBoxShow(show); }
void CHostRelay::ModalBoxTitle(const std::string& title) { Target().ModalBoxTitle(title); }
void CHostRelay::ModalBoxText(const std::string& text) { Target().ModalBoxText(text); }
bool CHostRelay::IsRecording() const { return window_ != nullptr && window_->IsRecording(); }
// The Lua caller state is passed on unchanged, so the logger can find the script of the page that
// made the call.
void CHostRelay::SelectLoggerChannels(lua_State* caller) { Target().SelectLoggerChannels(caller); }

}  // namespace vantor::app
