#pragma once
// A host window whose online flag and fallback to offline are the ECU session's, with
// everything else passed to another host. For the command-line tool and tests; the main
// window does the same in its own IHostWindow.
#include "vantor/ecu/HostWindow.h"

namespace vantor::session {

class CEcuSession;

class CSessionHostWindow final : public ecu::IHostWindow {
  public:
    explicit CSessionHostWindow(ecu::IHostWindow& inner) : inner_(inner) {}
    // The session is made after the memory-access object that needs this host, so it is
    // attached afterwards; until then the inner host answers.
    void AttachSession(CEcuSession* session) { session_ = session; }

    bool IsOnline() const override;
    void GoOffline(bool stopLink) override;
    void RefreshSaveIndicator() override;

    void SetStatusText(const std::string& text) override { inner_.SetStatusText(text); }
    void SetEcuPaneText(const std::string& text) override { inner_.SetEcuPaneText(text); }
    void SetProgressRange(int low, int high) override { inner_.SetProgressRange(low, high); }
    void SetProgressValue(int value) override { inner_.SetProgressValue(value); }
    void SetPageHelpText(const std::string& text) override { inner_.SetPageHelpText(text); }
    void PumpMessages() override { inner_.PumpMessages(); }
    void AddRecentFile(const std::string& path) override { inner_.AddRecentFile(path); }
    void HideForDialog() override { inner_.HideForDialog(); }
    void RestoreAfterDialog() override { inner_.RestoreAfterDialog(); }
    void ModalBoxShow(bool show) override { inner_.ModalBoxShow(show); }
    void ModalBoxTitle(const std::string& title) override { inner_.ModalBoxTitle(title); }
    void ModalBoxText(const std::string& text) override { inner_.ModalBoxText(text); }
    bool IsRecording() const override { return inner_.IsRecording(); }

  private:
    ecu::IHostWindow& inner_;
    CEcuSession* session_ = nullptr;
};

}  // namespace vantor::session
