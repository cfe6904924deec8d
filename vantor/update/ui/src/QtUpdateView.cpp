/*
 * Drives the update windows step by step. The checking window is made once and reused, owned by
 * the main window. The download window is rebuilt with no owner on each OpenDownload; at that
 * point the main window's visible and maximised states are recorded before it is hidden.
 * CloseDownload restores the main window from those flags and then runs the reset callback.
 * Visible steps pump events, without user input, so the windows paint while the caller blocks.
 */
#include "vantor/update/QtUpdateView.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace vantor::update {

namespace {

// Lets the windows paint and the program answer while the check blocks.
void Pump() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

CQtUpdateView::CQtUpdateView(QWidget* mainWindow, std::function<void()> resetMainProgress)
    : main_(mainWindow), resetMainProgress_(std::move(resetMainProgress)) {}

CQtUpdateView::~CQtUpdateView() = default;

// If the main window is gone, the primary screen's free area is used instead; with neither, the
// centre stays (0,0), giving (-200,-100).
QPoint CQtUpdateView::Position() const {
    QPoint centre;
    if (main_)
        centre = main_->frameGeometry().center();
    else if (const QScreen* screen = QApplication::primaryScreen())
        centre = screen->availableGeometry().center();
    return UpdateWindowPosition(centre);
}

void CQtUpdateView::ShowChecking() {
    if (!checking_)
        checking_ = std::make_unique<CUpdateMessageWindow>(kCheckingTitle, kPleaseWaitText, main_.data());
    checking_->move(Position());
    checking_->show();
    checking_->raise();
    Pump();
}

void CQtUpdateView::HideChecking() {
    if (checking_) checking_->hide();
}

void CQtUpdateView::OpenDownload() {
    download_ = std::make_unique<CUpdateProgressWindow>(kDownloadTitle, kPleaseWaitText,
                                                        static_cast<int>(kProgressMaximum), nullptr);
    download_->move(Position());
    download_->show();
    // Both flags are read before hiding, since isMaximized and isVisible must reflect the main
    // window as the user left it.
    mainWasVisible_ = main_ && main_->isVisible();
    mainWasMaximized_ = main_ && main_->isMaximized();
    if (mainWasVisible_) main_->hide();
    Pump();
}

void CQtUpdateView::ShowDownloaded(std::int64_t bytes) {
    // Calls before OpenDownload or after CloseDownload do nothing.
    if (!download_) return;
    download_->Text()->setText(QString::fromStdString(DownloadProgressText(bytes)));
    download_->Progress()->setValue(DownloadProgressPosition(bytes));
    download_->raise();
    Pump();
}

void CQtUpdateView::CloseDownload() {
    download_.reset();
    // The main window is shown again only if it was visible when the download opened.
    if (main_ && mainWasVisible_) {
        if (mainWasMaximized_)
            main_->showMaximized();
        else
            main_->show();
    }
    if (resetMainProgress_) resetMainProgress_();
    Pump();
}

}  // namespace vantor::update
