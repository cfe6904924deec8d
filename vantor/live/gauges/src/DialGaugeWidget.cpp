/*
 * A Qt widget showing one gauge: each paint event clears the widget to black and then paints the
 * gauge over the full area.
 */
#include "vantor/live/gauges/DialGaugeWidget.h"

#include <QPainter>

#include "vantor/live/gauges/DialPainter.h"

namespace vantor::live {

CDialGaugeWidget::CDialGaugeWidget(const CGauge& gauge, QWidget* parent) : QWidget(parent), gauge_(gauge) {
    // Qt skips erasing the background because paintEvent covers every pixel itself, starting with
    // the black fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDialGaugeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    PaintGauge(painter, gauge_, {0, 0, width(), height()});
}

}  // namespace vantor::live
