/*
 * Paints a chart through an offscreen RGB32 image the size of the window, or of the target area
 * when no window size is given, then scales that image into the area.
 */
#include "kestomir/numbers/PrintableChart.h"

#include <QImage>
#include <QPainter>

namespace kestomir::numbers {

void PaintAtWindowSize(QPainter& painter, const QRect& area, const QSize& windowSize,
                       const std::function<void(QPainter&, const QRect&)>& paint) {
    const QSize size = windowSize.isEmpty() ? area.size() : windowSize;
    if (size.isEmpty()) return;
    QImage picture(size, QImage::Format_RGB32);
    {
        // The image's own painter must end before drawImage reads the picture, which is why it
        // lives in this inner scope.
        QPainter onPicture(&picture);
        paint(onPicture, picture.rect());
    }
    painter.drawImage(area, picture);
}

}  // namespace kestomir::numbers
