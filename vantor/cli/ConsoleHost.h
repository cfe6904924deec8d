#pragma once
// The main window of a command-line run: nothing is shown; status texts go to standard error
// when asked for, so standard output carries only what the script prints.
#include <iosfwd>
#include <string>

#include "vantor/ecu/HostWindow.h"

namespace vantor::cli {

class CConsoleHost final : public ecu::IHostWindow {
  public:
    explicit CConsoleHost(std::ostream* statusStream) : status_(statusStream) {}

    bool IsOnline() const override { return false; }
    void GoOffline(bool) override {}
    void SetStatusText(const std::string& text) override;
    void SetEcuPaneText(const std::string& text) override;
    void SetProgressRange(int, int) override {}
    void SetProgressValue(int) override {}
    void SetPageHelpText(const std::string&) override {}
    void RefreshSaveIndicator() override {}
    void PumpMessages() override {}
    void AddRecentFile(const std::string&) override {}
    void HideForDialog() override {}
    void RestoreAfterDialog() override {}
    void ModalBoxShow(bool) override {}
    void ModalBoxTitle(const std::string&) override {}
    void ModalBoxText(const std::string&) override {}
    bool IsRecording() const override { return false; }

  private:
    std::ostream* status_;
};

}  // namespace vantor::cli
