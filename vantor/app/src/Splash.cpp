/*
 * Paints a splash picture of a dark gradient, an orange border, the product name, the version text
 * and a tagline into a 460 by 220 pixmap. It then shows the picture as a stay-on-top splash screen
 * that closes itself after the given number of milliseconds.
 */
#include "vantor/app/Splash.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include "vantor/app/WindowTitles.h"

namespace vantor::app {

QWidget* ShowSplash(int milliseconds) {
    QPixmap picture(460, 220);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, picture.height());
    g.setColorAt(0, QColor(74, 92, 112));
    g.setColorAt(1, QColor(30, 40, 52));
    p.fillRect(picture.rect(), g);
    p.setPen(QColor(232, 160, 32));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so the right and bottom border lines fall inside the
    // pixmap.
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    QFont big("Liberation Sans", 30, QFont::Bold);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 50, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, "Vantor");
    QFont small("Liberation Sans", 11);
    p.setFont(small);
    p.setPen(QColor(210, 218, 228));
    p.drawText(QRect(30, 112, 400, 24), Qt::AlignLeft, kProductVersionText);
    p.drawText(QRect(30, 136, 400, 24), Qt::AlignLeft, "ECU calibration");
    p.end();

    auto* splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Processing events once lets the splash paint before the caller goes on with startup work.
    QApplication::processEvents();
    // The timer belongs to the splash, and closing deletes the splash because of WA_DeleteOnClose;
    // the caller must not use the returned pointer after it closes.
    QTimer::singleShot(milliseconds, splash, &QWidget::close);
    return splash;
}

}  // namespace vantor::app
