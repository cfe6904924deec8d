#pragma once
// What start-up and the file commands ask of the main window beyond the script host's needs.
// CMainFrame implements it; tests record the calls.
#include <string>

namespace vantor::app {

class IShellView {
  public:
    virtual ~IShellView() = default;
    virtual void SetWindowTitle(const std::string& title) = 0;
    // Command-state table: commands without an entry keep their default state.
    virtual void SetCommandEnabled(int commandId, bool enabled) = 0;
    // The link is stopped and the window shows the not-connected state.
    virtual void ShowNotConnected() = 0;
    // The open pages reload their scripts and values.
    virtual void ReloadOpenPages() = 0;
    // The script catalog and page tree are built again from folder.
    virtual void RebuildPageTree(const std::string& folder) = 0;
};

}  // namespace vantor::app
