#pragma once
// The memory access is created before the main window exists, and outlives it at exit (the save
// offer runs after the window is gone). It talks to the window through this relay, which forwards
// to the window while one is attached and otherwise behaves as a window that is offline and shows
// nothing.
#include "vantor/ecu/HostWindow.h"

namespace vantor::app {

class CHostRelay final : public ecu::IHostWindow {
  public:
    void Attach(ecu::IHostWindow* window) { window_ = window; }
    void Detach() { window_ = nullptr; }
    ecu::IHostWindow* Attached() const { return window_; }

    bool IsOnline() const override;
    void GoOffline(bool stopLink) override;
    void SetStatusText(const std::string& text) override;
    void SetEcuPaneText(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressValue(int value) override;
    void SetPageHelpText(const std::string& text) override;
    void RefreshSaveIndicator() override;
    void PumpMessages() override;
    void AddRecentFile(const std::string& path) override;
    void HideForDialog() override;
    void RestoreAfterDialog() override;
    void ModalBoxShow(bool show) override;
    void ModalBoxTitle(const std::string& title) override;
    void ModalBoxText(const std::string& text) override;
    bool IsRecording() const override;
    void SelectLoggerChannels(lua_State* caller) override;

  private:
    ecu::IHostWindow& Target() const { return window_ ? *window_ : detached_; }
    ecu::IHostWindow* window_ = nullptr;
    mutable ecu::CHeadlessHost detached_;
};

}  // namespace vantor::app
