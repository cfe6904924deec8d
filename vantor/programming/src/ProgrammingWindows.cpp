/*
 * Adapts the program's progress calls to one Qt progress window. The window is made on the first
 * open, reused by later ones and hidden rather than destroyed on close. Counts arrive as 64-bit
 * values and are clamped into the int range the widget takes.
 */
#include "vantor/programming/ProgrammingWindows.h"

#include <algorithm>
#include <climits>

#include "vantor/programming/ProgressWindow.h"

namespace vantor::programming {

namespace {
// Negative counts become 0, and counts above INT_MAX become INT_MAX: 5000000000 shows as
// 2147483647.
int ClampInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }
}  // namespace

CProgrammingWindows::CProgrammingWindows(common::IUserInteraction& program, QWidget* mainWindow)
    : program_(program), mainWindow_(mainWindow) {}

CProgrammingWindows::~CProgrammingWindows() = default;

void CProgrammingWindows::OpenProgress(const std::string& title, const std::string& text,
                                       std::int64_t maximum) {
    if (!window_) window_ = std::make_unique<CProgressWindow>(mainWindow_);
    window_->Open(QString::fromStdString(title), QString::fromStdString(text), ClampInt(maximum));
    // Lets the event loop handle the newly shown window before control returns to the caller's
    // work.
    program_.PumpMessages();
}

void CProgrammingWindows::UpdateProgress(std::int64_t position, const std::string& text) {
    // Updates before any open or after CloseProgress are dropped; an empty text keeps the current
    // one.
    if (!window_ || !window_->isVisible()) return;
    window_->SetPosition(ClampInt(position));
    if (!text.empty()) window_->SetText(QString::fromStdString(text));
}

void CProgrammingWindows::CloseProgress() {
    if (window_) window_->hide();
}

CProgressWindow* CProgrammingWindows::Window() const {
    // Callers get null whenever no progress is showing, even though the object lives on.
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

}  // namespace vantor::programming
