#pragma once
// Pictures of the program's windows in the build folder's screenshots/, so anyone can look at what it shows
// without running it.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <string>

namespace kestomir::testing {

inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The main window with a dialog drawn over its middle, as a user sees them together. Returns the file
// written, or an empty string on failure.
inline std::string SaveScreenshot(QWidget& window, QWidget* dialog, const std::string& name) {
    window.show();
    if (dialog != nullptr) dialog->show();
    Settle();
    QPixmap picture = window.grab();
    if (dialog != nullptr) {
        const QPixmap top = dialog->grab();
        QPainter painter(&picture);
        const QPoint at((picture.width() - top.width()) / 2,
                        std::max(0, (picture.height() - top.height()) / 2));
        painter.drawPixmap(at, top);
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(at, top.size()).adjusted(0, 0, -1, -1));
    }
    const QString folder = QStringLiteral(KESTOMIR_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder)) return {};
    const QString path = folder + "/" + QString::fromStdString(name);
    if (picture.isNull() || !picture.save(path, "PNG")) return {};
    return path.toStdString();
}

}  // namespace kestomir::testing
