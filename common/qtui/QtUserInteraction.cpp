/*
 * Implements the interaction seam with Qt dialogs. Message boxes, text questions and file or
 * folder pickers run modally and return the user's choice. The wait window and the progress dialog
 * stay open across calls and are kept current by pumping the event loop. An application-wide event
 * filter notes Escape presses in any window, and EscapePressed hands that flag out once. Busy
 * calls push and pop Qt's override cursor with a depth count, so the destructor can pop whatever
 * is still pushed.
 */
#include "common/QtUserInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QVBoxLayout>

namespace common {

// Rewrites the last parenthesised group of each ";;"-separated entry, so "Supported File
// Types(*.cal,*.bin)" becomes "Supported File Types (*.cal *.bin)". Commas and semicolons become
// blanks, runs of blanks collapse, text after the ')' is kept, and an entry without a pair of
// parentheses passes unchanged.
QString QtFileFilter(const std::string& filter) {
    // Filters arrive as the program's own texts, e.g. "Supported File Types(*.cal,*.bin)"; Qt wants the
    // patterns inside the parentheses separated by blanks.
    QStringList out;
    for (QString entry : QString::fromStdString(filter).split(";;", Qt::SkipEmptyParts)) {
        // lastIndexOf lets a caption that itself contains parentheses keep them; only the final
        // group is read as patterns.
        const auto open = entry.lastIndexOf('(');
        const auto close = entry.lastIndexOf(')');
        if (open >= 0 && close > open) {
            QString patterns = entry.mid(open + 1, close - open - 1);
            patterns.replace(',', ' ').replace(';', ' ');
            entry = entry.left(open).trimmed() + " (" + patterns.simplified() + ')' + entry.mid(close + 1);
        }
        out << entry;
    }
    return out.join(";;");
}

CQtUserInteraction::CQtUserInteraction(QWidget* parent) : parent_(parent) {
    // Filtering the whole application catches Escape in whichever window has focus, including
    // dialogs this object did not create.
    if (qApp) qApp->installEventFilter(this);
}

void CQtUserInteraction::SetParentWindow(QWidget* parent) { parent_ = parent; }

CQtUserInteraction::~CQtUserInteraction() {
    if (qApp) qApp->removeEventFilter(this);
    while (busyDepth_ > 0) EndBusy();
    delete wait_.data();
    delete progress_.data();
}

bool CQtUserInteraction::eventFilter(QObject* watched, QEvent* event) {
    // The key is only noted, never consumed: the base call lets it through, so Escape still closes
    // dialogs as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        escape_ = true;
    return QObject::eventFilter(watched, event);
}

EAnswer CQtUserInteraction::Message(const std::string& text, const std::string& caption, EButtons buttons,
                                    EIcon icon) {
    // The box lives on the stack and exec() runs its own event loop, so the call blocks until a
    // button is taken.
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (icon) {
        case EIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case EIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case EIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case EIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case EIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    QMessageBox::StandardButtons sb;
    switch (buttons) {
        case EButtons::Ok:
            sb = QMessageBox::Ok;
            break;
        case EButtons::OkCancel:
            sb = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case EButtons::YesNo:
            sb = QMessageBox::Yes | QMessageBox::No;
            break;
        case EButtons::YesNoCancel:
            sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case EButtons::RetryCancel:
            sb = QMessageBox::Retry | QMessageBox::Cancel;
            break;
        case EButtons::AbortRetryIgnore:
            sb = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            break;
    }
    box.setStandardButtons(sb);
    box.raise();
    box.activateWindow();
    // Any result not matched below, Cancel among them, gives EAnswer::Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return EAnswer::Ok;
        case QMessageBox::Yes:
            return EAnswer::Yes;
        case QMessageBox::No:
            return EAnswer::No;
        case QMessageBox::Retry:
            return EAnswer::Retry;
        case QMessageBox::Abort:
            return EAnswer::Abort;
        case QMessageBox::Ignore:
            return EAnswer::Ignore;
        default:
            return EAnswer::Cancel;
    }
}

std::optional<std::string> CQtUserInteraction::AskText(const std::string& caption, const std::string& prompt,
                                                       const std::string& initial, bool masked) {
    bool ok = false;
    // A masked question starts with an empty field whatever initial holds. ok stays false when the
    // user cancels.
    QString t =
        QInputDialog::getText(parent_, QString::fromStdString(caption), QString::fromStdString(prompt),
                              masked ? QLineEdit::Password : QLineEdit::Normal,
                              masked ? QString() : QString::fromStdString(initial), &ok);
    if (!ok) return std::nullopt;
    return t.toStdString();
}

std::string CQtUserInteraction::OpenFile(const std::string& title, const std::string& startDir,
                                         const std::string& filter) {
    // Qt gives an empty string on cancel, which is the seam's cancel answer.
    return QFileDialog::getOpenFileName(parent_, QString::fromStdString(title),
                                        QString::fromStdString(startDir), QtFileFilter(filter))
        .toStdString();
}

std::string CQtUserInteraction::SaveFile(const std::string& title, const std::string& startPath,
                                         const std::string& filter) {
    return QFileDialog::getSaveFileName(parent_, QString::fromStdString(title),
                                        QString::fromStdString(startPath), QtFileFilter(filter))
        .toStdString();
}

std::string CQtUserInteraction::ChooseFolder(const std::string& title, const std::string& startDir) {
    return QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                             QString::fromStdString(startDir), QFileDialog::ShowDirsOnly)
        .toStdString();
}

void CQtUserInteraction::ShowWait(const std::string& title, const std::string& text) {
    // The wait window is built once and reused; later calls only change its title and text.
    if (!wait_) {
        wait_ = new QDialog(parent_, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(wait_);
        waitLabel_ = new QLabel(wait_);
        waitLabel_->setMinimumWidth(280);
        layout->addWidget(waitLabel_);
    }
    wait_->setWindowTitle(QString::fromStdString(title));
    waitLabel_->setText(QString::fromStdString(text));
    wait_->show();
    wait_->raise();
    // Pumping lets the window paint before the caller's long operation keeps the event loop busy.
    PumpMessages();
}

void CQtUserInteraction::HideWait() {
    if (wait_) wait_->hide();
}

void CQtUserInteraction::OpenProgress(const std::string& title, const std::string& text,
                                      std::int64_t maximum) {
    // Only one progress dialog exists, so any previous one is deleted first.
    delete progress_.data();
    // QProgressDialog ranges are int, so a larger maximum is clamped to INT32_MAX. The null cancel
    // text leaves the dialog without a Cancel button.
    progress_ = new QProgressDialog(QString::fromStdString(text), QString(), 0,
                                    static_cast<int>(std::min<std::int64_t>(maximum, INT32_MAX)), parent_);
    progress_->setWindowTitle(QString::fromStdString(title));
    // Zero shows the dialog at once rather than after Qt's default delay.
    progress_->setMinimumDuration(0);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->show();
    PumpMessages();
}

void CQtUserInteraction::UpdateProgress(std::int64_t position, const std::string& text) {
    if (!progress_) return;
    // A position past the maximum is held at it: with a maximum of 100, position 150 shows as 100.
    // An empty text keeps the current label.
    progress_->setValue(static_cast<int>(std::min<std::int64_t>(position, progress_->maximum())));
    if (!text.empty()) progress_->setLabelText(QString::fromStdString(text));
}

void CQtUserInteraction::CloseProgress() {
    // The QPointer turns null after the delete, so later updates return early.
    if (progress_) progress_->close();
    delete progress_.data();
}

void CQtUserInteraction::BeginBusy() {
    ++busyDepth_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInteraction::EndBusy() {
    // An unmatched EndBusy does nothing, so it cannot pop a cursor pushed by other code.
    if (busyDepth_ == 0) return;
    --busyDepth_;
    QApplication::restoreOverrideCursor();
}

// Runs pending events for at most 20 milliseconds.
void CQtUserInteraction::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

bool CQtUserInteraction::EscapePressed() {
    // Read and clear, so each Escape press is reported to one poll only.
    bool e = escape_;
    escape_ = false;
    return e;
}

}  // namespace common
