#pragma once
// Connects the main window to the gauges pages: the page kind for the page tree, the "Record"
// command and "Edit Custom Gauges", which the quick access bar shows while a gauges page whose
// name holds "Custom" is the current page.
#include <memory>

class QAction;

namespace vantor::pages {
class CPagesController;
}

namespace vantor::app {

class CMainFrame;

class CLiveBridge {
  public:
    CLiveBridge(CMainFrame& frame, pages::CPagesController& controller);
    ~CLiveBridge();
    CLiveBridge(const CLiveBridge&) = delete;
    CLiveBridge& operator=(const CLiveBridge&) = delete;

    QAction* EditCustomGaugesAction() const;

  private:
    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace vantor::app
