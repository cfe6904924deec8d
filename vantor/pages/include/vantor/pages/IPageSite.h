#pragma once
// What a page needs from the window that hosts the open pages (the pages controller in the program,
// a recording fake in tests).
#include <string>

namespace vantor::pages {

class IPageSite {
  public:
    virtual ~IPageSite() = default;
    // Stop the page timers of the open pages (calibration page, then live page).
    virtual void PauseOpenPages() = 0;
    // RefreshPage then StartPageTimer(0) on the calibration page, then on the live page.
    virtual void ResumeOpenPages() = 0;
    // Show a text in the help view (a control got the focus).
    virtual void ShowHelpText(const std::string& text) = 0;
    // Show the current page's own help text again (a script control lost the focus).
    virtual void ShowCurrentPageHelp() = 0;
};

}  // namespace vantor::pages
