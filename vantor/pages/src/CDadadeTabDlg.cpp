/*
 * A Qt widget standing for one script page tab. It owns the page model, keeps the title, script
 * path and help text and hands each to the model when there is one, and drives the model's
 * TimerTick from a precise timer. Closing stops the timers and emits pageClosing, and key presses
 * are offered to PreTranslatePageKey before QWidget handles them.
 */
#include "vantor/pages/CDadadeTabDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <algorithm>

#include "vantor/pages/CPageModel.h"

namespace vantor::pages {

CDadadeTabDlg::CDadadeTabDlg(EPageClass pageClass, std::unique_ptr<CPageModel> model, QWidget* parent)
    : QWidget(parent), pageClass_(pageClass), model_(std::move(model)) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { OnPageTimer(); });
    // StrongFocus lets the tab take keyboard focus, so keyPressEvent can be reached.
    setFocusPolicy(Qt::StrongFocus);
}

CDadadeTabDlg::~CDadadeTabDlg() { timer_.stop(); }

void CDadadeTabDlg::SetPageTitle(const std::string& title) {
    title_ = title;
    setWindowTitle(QString::fromStdString(title));
    if (model_) model_->SetTitle(title);
}

void CDadadeTabDlg::SetScriptPath(const std::string& path) {
    scriptPath_ = path;
    if (model_) model_->SetScriptPath(path);
}

void CDadadeTabDlg::SetPageHelpText(const std::string& text) {
    helpText_ = text;
    if (model_) model_->SetHelpText(text);
}

// Without a model, the copy stored by SetPageHelpText is returned instead.
const std::string& CDadadeTabDlg::PageHelpText() const { return model_ ? model_->HelpText() : helpText_; }

// Periods below 10 ms are raised to 10, so 3 becomes 10; the value is only stored here.
void CDadadeTabDlg::SetTimerPeriod(int milliseconds) { timerPeriod_ = std::max(10, milliseconds); }

bool CDadadeTabDlg::PreTranslatePageKey(int, Qt::KeyboardModifiers) { return false; }

void CDadadeTabDlg::ActivatePage() {
    RefreshPage();
    // The page is refreshed before the tree is asked to select its item.
    emit selectTreeItemRequested(treeItem_);
}

void CDadadeTabDlg::DeactivatePage() {}

lua_State* CDadadeTabDlg::GetPageState() { return model_ ? model_->State() : nullptr; }

void CDadadeTabDlg::RelayoutPage() {}

void CDadadeTabDlg::ShowScriptHelp() {}

void CDadadeTabDlg::StartPageTimer(int) {}

void CDadadeTabDlg::StopPageTimer() {}

void CDadadeTabDlg::RefreshPage() {}

void CDadadeTabDlg::LivePageHook1() {}

void CDadadeTabDlg::LivePageHook2() {}

void CDadadeTabDlg::ReloadPage() {}

bool CDadadeTabDlg::LoadScript() { return false; }

void CDadadeTabDlg::OnPageTimer() {
    if (model_) model_->TimerTick();
}

// Starts the timer directly, with the same 10 ms floor as SetTimerPeriod.
void CDadadeTabDlg::StartTimer1(int periodMs) { timer_.start(std::max(10, periodMs)); }

void CDadadeTabDlg::StopTimer1() { timer_.stop(); }

void CDadadeTabDlg::closeEvent(QCloseEvent* event) {
    // The timers stop before pageClosing is emitted, so no tick reaches the model while listeners
    // handle the close.
    StopPageTimer();
    timer_.stop();
    emit pageClosing(this);
    QWidget::closeEvent(event);
}

void CDadadeTabDlg::keyPressEvent(QKeyEvent* event) {
    // A true result marks the key as handled; the PreTranslatePageKey defined here always returns
    // false, so keys go on to QWidget.
    if (PreTranslatePageKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantor::pages
