/*
 * Paints the small icons of the page tree in code instead of loading image files. Draw lays out
 * each design on a 16-unit grid and scales the painter to the requested pixel size, so one set of
 * coordinates serves every size. PageTreeIcon bundles a 16- and a 32-pixel rendering of the same
 * image number into one QIcon, so Qt can choose the closer size. An image number without a case of
 * its own gets the form design.
 */
#include "vantor/pages/PageIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "vantor/pages/PageTreeModel.h"

namespace vantor::pages {

namespace {

QPixmap Draw(int image, int size) {
    QPixmap pixmap(size, size);
    // The pixmap is filled transparent first, because a new QPixmap's content is undefined and the
    // designs leave corners unpainted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are in sixteenths of the pixmap, so at size 32 each unit is two
    // pixels.
    p.scale(size / 16.0, size / 16.0);
    const QColor outline(60, 60, 70);
    switch (image) {
        case kImageCalibration: {  // a chip with pins
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(70, 110, 170));
            p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
            p.setPen(QPen(QColor(150, 150, 160), 1));
            // Three pins on each side, at 5.5, 8 and 10.5, each drawn from the edge to the chip
            // body.
            for (int i = 0; i < 3; ++i) {
                const double c = 5.5 + i * 2.5;
                p.drawLine(QPointF(c, 0.5), QPointF(c, 3));
                p.drawLine(QPointF(c, 13), QPointF(c, 15.5));
                p.drawLine(QPointF(0.5, c), QPointF(3, c));
                p.drawLine(QPointF(13, c), QPointF(15.5, c));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 230, 245));
            p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
            break;
        }
        case kImageGauges: {  // a dial with a needle
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(245, 245, 245));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(QColor(200, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(12, 4.5));
            p.setPen(QPen(outline, 0.8));
            for (int i = 0; i < 5; ++i) {
                // Five tick marks from 210 to -30 degrees in 60-degree steps. y is subtracted
                // because the painter's y axis points down, so the ticks arc over the top of the
                // dial between radius 5.2 and 6.3.
                const double a = (210.0 - i * 60.0) * 3.14159265 / 180.0;
                p.drawLine(QPointF(8 + 5.2 * std::cos(a), 8 - 5.2 * std::sin(a)),
                           QPointF(8 + 6.3 * std::cos(a), 8 - 6.3 * std::sin(a)));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(outline);
            p.drawEllipse(QPointF(8, 8), 1.3, 1.3);
            break;
        }
        case kImageScope: {  // a screen with a trace
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(20, 40, 30));
            p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
            QPainterPath wave;
            wave.moveTo(2, 8);
            // Thirteen points at x = 2 to 14, on a sine of amplitude 3.2 around y = 8. For
            // example, x = 4 gives 8 - 3.2 sin 1.8, about 4.9.
            for (int x = 2; x <= 14; ++x) wave.lineTo(x, 8 - 3.2 * std::sin((x - 2) * 0.9));
            p.setPen(QPen(QColor(80, 230, 120), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(wave);
            break;
        }
        case kImageConfig: {  // a gear
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 115, 125));
            for (int i = 0; i < 8; ++i) {
                // Each tooth gets its own rotation about the centre. save and restore return the
                // painter to the scaled, unrotated state before the next tooth.
                p.save();
                p.translate(8, 8);
                p.rotate(i * 45.0);
                // Teeth reach from 7.5 to 4 units from the centre, so the body of radius 5.2 drawn
                // next covers their inner ends.
                p.drawRect(QRectF(-1.3, -7.5, 2.6, 3.5));
                p.restore();
            }
            p.drawEllipse(QPointF(8, 8), 5.2, 5.2);
            p.setBrush(QColor(235, 235, 235));
            p.drawEllipse(QPointF(8, 8), 2.0, 2.0);
            break;
        }
        case kImageGroup: {  // a folder
            p.setPen(QPen(QColor(170, 125, 30), 1));
            p.setBrush(QColor(240, 200, 90));
            QPainterPath folder;
            folder.moveTo(1.5, 3.5);
            folder.lineTo(6, 3.5);
            folder.lineTo(7.5, 5);
            folder.lineTo(14.5, 5);
            folder.lineTo(14.5, 13.5);
            folder.lineTo(1.5, 13.5);
            folder.closeSubpath();
            p.drawPath(folder);
            // A lighter front panel over the lower part of the folder outline, leaving the tab in
            // the darker colour.
            p.setBrush(QColor(250, 220, 120));
            p.drawRect(QRectF(1.5, 6.5, 13, 7));
            break;
        }
        case kImageMap: {  // a coloured table
            const QColor cells[3][3] = {{QColor(70, 110, 220), QColor(70, 190, 120), QColor(120, 210, 80)},
                                        {QColor(70, 190, 120), QColor(200, 210, 60), QColor(240, 160, 50)},
                                        {QColor(120, 210, 80), QColor(240, 160, 50), QColor(220, 60, 50)}};
            p.setPen(Qt::NoPen);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    p.setBrush(cells[r][c]);
                    // Cells are 4.33 units wide, about a third of 13, so the grid fills the
                    // 13-unit box drawn around it from 1.5 to 14.5.
                    p.drawRect(QRectF(1.5 + c * 4.33, 1.5 + r * 4.33, 4.33, 4.33));
                }
            }
            p.setPen(QPen(outline, 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            break;
        }
        // Variables pages and every unknown image number share this design.
        case kImageVariables:
        default: {  // a form with fields
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(250, 250, 250));
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
            for (int i = 0; i < 3; ++i) {
                const double y = 4 + i * 3.5;
                p.setPen(QPen(QColor(120, 120, 130), 1.2));
                p.drawLine(QPointF(3.5, y), QPointF(7, y));
                p.setPen(QPen(QColor(70, 110, 170), 0.8));
                p.setBrush(QColor(225, 235, 250));
                p.drawRect(QRectF(8.5, y - 1.3, 4.5, 2.6));
            }
            break;
        }
    }
    return pixmap;
}

}  // namespace

QIcon PageTreeIcon(int image) {
    QIcon icon;
    // Each call draws both pixmaps afresh; nothing is cached here.
    icon.addPixmap(Draw(image, 16));
    icon.addPixmap(Draw(image, 32));
    return icon;
}

}  // namespace vantor::pages
