/*
 * Wraps the histogram view in a widget with a row of buttons above it. Configure opens the
 * settings dialog on the document's current configuration; only when the dialog is accepted does
 * it store the result and repaint. Statistics Info calls a handler installed from outside this
 * chart. PaintChart reuses the painting routine in printing colours, laid out at the on-screen
 * view's size.
 */
#include "kestomir/histogram/HistogramChart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "kestomir/histogram/ChartWidgets.h"
#include "kestomir/histogram/DlgHistogram.h"
#include "kestomir/histogram/HistoView.h"

namespace kestomir::histogram {

CHistogramChart::CHistogramChart(CHistogramDoc& doc, model::CDocumentView& view, QWidget* parent)
    : QWidget(parent), doc_(doc), docView_(view) {
    setObjectName("HistogramChart");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    configure_ = new QPushButton("&Configure", this);
    configure_->setObjectName("configure");
    statistics_ = new QPushButton("Statistics Info", this);
    statistics_->setObjectName("statistics");
    buttons->addWidget(configure_);
    buttons->addWidget(statistics_);
    buttons->addStretch();
    layout->addLayout(buttons);
    view_ = new CHistoView(doc, view, this);
    layout->addWidget(view_, 1);
    connect(configure_, &QPushButton::clicked, this, [this] { Configure(); });
    // The statistics window belongs to the values part of the program, which installs its handler.
    statistics_->setEnabled(static_cast<bool>(StatisticsHandler()));
    connect(statistics_, &QPushButton::clicked, this, [this] {
        if (StatisticsHandler()) StatisticsHandler()(doc_, docView_, this);
    });
}

void CHistogramChart::PaintChart(QPainter& painter, const QRect& area) {
    // The view's current size is passed so that the printed picture keeps the screen layout, and
    // the callback paints with the printing flag set.
    numbers::PaintAtWindowSize(painter, area, view_->size(), [this](QPainter& onPicture, const QRect& rect) {
        PaintHistogram(onPicture, rect, doc_, docView_, true);
    });
}

void CHistogramChart::Configure() {
    CDlgHistogram dialog(doc_.Config(), doc_.ChannelNames(), doc_.DifferentialAvailable(), doc_.Interaction(),
                         this);
    // When prepareDialog is set, it receives the dialog before the dialog runs.
    if (prepareDialog) prepareDialog(dialog);
    // A cancelled dialog leaves the document and the picture unchanged.
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.SetConfig(dialog.Config());
    view_->update();
}

}  // namespace kestomir::histogram
