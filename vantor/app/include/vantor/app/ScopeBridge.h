#pragma once
// Connects the scope pages to the main window: the page tree opens scope pages as CScopePageWindow,
// their Record and Stop buttons set the window's record flag, and "Edit Custom Plots" (shown while a
// scope page whose name begins with "Custom" is current) opens the plot selection for that page.
#include <memory>

namespace vantor::pages {
class CPagesController;
}

namespace vantor::app {

class CMainFrame;

class CScopeBridge {
  public:
    CScopeBridge(CMainFrame& frame, pages::CPagesController& controller);
    ~CScopeBridge();
    CScopeBridge(const CScopeBridge&) = delete;
    CScopeBridge& operator=(const CScopeBridge&) = delete;

  private:
    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace vantor::app
