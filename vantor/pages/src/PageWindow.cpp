/*
 * Serves as the base widget for one page window. It forwards title, script path and help text to
 * an optional CPageModel, and a Qt timer drives the model's TimerTick. Most page hooks do nothing
 * at this level. Closing stops the timers and then emits pageClosing, so the controller can clear
 * its references.
 */
#include "vantor/pages/PageWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <algorithm>

#include "vantor/pages/PageModel.h"

namespace vantor::pages {

CPageWindow::CPageWindow(EPageClass pageClass, std::unique_ptr<CPageModel> model, QWidget* parent)
    : QWidget(parent), pageClass_(pageClass), model_(std::move(model)) {
    // A precise timer is used, and each timeout reaches the model through OnPageTimer.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { OnPageTimer(); });
    // Strong focus lets the page receive key presses, which keyPressEvent offers to
    // PreTranslatePageKey first.
    setFocusPolicy(Qt::StrongFocus);
}

CPageWindow::~CPageWindow() { timer_.stop(); }

void CPageWindow::SetPageTitle(const std::string& title) {
    title_ = title;
    setWindowTitle(QString::fromStdString(title));
    if (model_) model_->SetTitle(title);
}

void CPageWindow::SetScriptPath(const std::string& path) {
    scriptPath_ = path;
    if (model_) model_->SetScriptPath(path);
}

void CPageWindow::SetPageHelpText(const std::string& text) {
    helpText_ = text;
    if (model_) model_->SetHelpText(text);
}

// The model's help text takes priority when a model exists.
const std::string& CPageWindow::PageHelpText() const { return model_ ? model_->HelpText() : helpText_; }

// Stores the period with a 10 ms floor; a timer that is already running is not restarted.
void CPageWindow::SetTimerPeriod(int milliseconds) { timerPeriod_ = std::max(10, milliseconds); }

bool CPageWindow::PreTranslatePageKey(int, Qt::KeyboardModifiers) { return false; }

void CPageWindow::ActivatePage() {
    RefreshPage();
    // Asks the controller to select this page's tree item.
    emit selectTreeItemRequested(treeItem_);
}

void CPageWindow::DeactivatePage() {}

lua_State* CPageWindow::GetPageState() { return model_ ? model_->State() : nullptr; }

void CPageWindow::RelayoutPage() {}

void CPageWindow::ShowScriptHelp() {}

void CPageWindow::StartPageTimer(int) {}

void CPageWindow::StopPageTimer() {}

void CPageWindow::RefreshPage() {}

void CPageWindow::LivePageHook1() {}

void CPageWindow::LivePageHook2() {}

void CPageWindow::ReloadPage() {}

bool CPageWindow::LoadScript() { return false; }

void CPageWindow::OnPageTimer() {
    if (model_) model_->TimerTick();
}

// The same 10 ms floor applies here; for example 0 starts the timer at 10 ms.
void CPageWindow::StartTimer1(int periodMs) { timer_.start(std::max(10, periodMs)); }

void CPageWindow::StopTimer1() { timer_.stop(); }

void CPageWindow::closeEvent(QCloseEvent* event) {
    // Both timers stop before pageClosing, so no tick runs while the controller clears its
    // references.
    StopPageTimer();
    timer_.stop();
    emit pageClosing(this);
    QWidget::closeEvent(event);
}

void CPageWindow::keyPressEvent(QKeyEvent* event) {
    // A true result consumes the key; in this class it is always false, so every key reaches
    // QWidget.
    if (PreTranslatePageKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantor::pages
