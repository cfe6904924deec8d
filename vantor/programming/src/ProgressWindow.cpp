/*
 * A fixed-size, always-on-top dialog with only a title bar, holding a centred label over a
 * progress bar without text. Open resets the bar and centres the dialog on the main window when
 * that is visible, otherwise on the primary screen's free area. The setters then move the bar
 * within its range or change the label.
 */
#include "vantor/programming/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vantor::programming {

CProgressWindow::CProgressWindow(QWidget* mainWindow)
    : QDialog(mainWindow,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow),
      text_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    auto* layout = new QVBoxLayout(this);
    text_->setAlignment(Qt::AlignCenter);
    // The stretches above and below keep label and bar centred vertically in the fixed height.
    layout->addStretch(1);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addStretch(1);
    bar_->setTextVisible(false);
    setFixedSize(kWidth, kHeight);
    // Non-modal, so the dialog does not block input to the main window.
    setModal(false);
}

void CProgressWindow::Open(const QString& title, const QString& text, int maximum) {
    setWindowTitle(title);
    text_->setText(text);
    // A negative maximum becomes 0; a range of 0 to 0 makes QProgressBar show a busy indicator
    // instead of a fill.
    bar_->setRange(0, std::max(maximum, 0));
    bar_->setValue(0);
    QRect area;
    if (mainWindow_ != nullptr && mainWindow_->isVisible())
        area = mainWindow_->frameGeometry();
    else if (const QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no valid area (no visible main window and no screen) the dialog keeps its previous
    // position.
    if (area.isValid()) move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    show();
    raise();
}

// Clamps into 0..maximum, so an overrun shows as full: 120 of 100 shows 100.
void CProgressWindow::SetPosition(int position) { bar_->setValue(std::clamp(position, 0, bar_->maximum())); }

void CProgressWindow::SetText(const QString& text) { text_->setText(text); }

QString CProgressWindow::Text() const { return text_->text(); }
int CProgressWindow::Position() const { return bar_->value(); }
int CProgressWindow::Maximum() const { return bar_->maximum(); }

}  // namespace vantor::programming
