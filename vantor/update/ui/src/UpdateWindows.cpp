/*
 * Builds the two pop-ups from shared parts: the same window flags, a centred wrapping label and a
 * fixed size. The progress window adds a bar with range 0 to maximum that starts at 0 and shows no
 * percentage text.
 */
#include "vantor/update/UpdateWindows.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vantor::update {

namespace {

// A title hint plus CustomizeWindowHint gives a title bar without close, minimise or maximise
// buttons; the last flag keeps the window above others.
constexpr Qt::WindowFlags kPopupFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint;

QLabel* TextLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The name is the id as text, "1038", so tests can find the label by name.
    label->setObjectName(QString::number(kTextControlId));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Centre (800,450) gives (600,350). This centres a 400x200 window; the 200x100 message window sits
// up and left of centre.
QPoint UpdateWindowPosition(QPoint centre) { return centre - QPoint(200, 100); }

CUpdateMessageWindow::CUpdateMessageWindow(const QString& title, const QString& text, QWidget* owner)
    : QWidget(owner, kPopupFlags) {
    setObjectName("UpdateMessageWindow");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    text_ = TextLine(text, this);
    layout->addWidget(text_);
    setFixedSize(kMessageWindowSize);
}

CUpdateProgressWindow::CUpdateProgressWindow(const QString& title, const QString& text, int maximum,
                                             QWidget* owner)
    : QWidget(owner, kPopupFlags) {
    setObjectName("UpdateProgressWindow");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    text_ = TextLine(text, this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kProgressControlId));
    progress_->setRange(0, maximum);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // The stretches above and below keep the label and bar together in the middle of the fixed
    // height.
    layout->addStretch();
    layout->addWidget(text_);
    layout->addWidget(progress_);
    layout->addStretch();
    setFixedSize(kProgressWindowSize);
}

}  // namespace vantor::update
