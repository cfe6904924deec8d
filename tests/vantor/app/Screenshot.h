#pragma once
// Writes a picture of a window into the build folder's screenshots/, so anyone can look at what
// the program shows without running it.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <string>

namespace vantor::app::testing {

// Returns the file written, or an empty string on failure.
inline std::string SaveScreenshot(QWidget& window, const std::string& name) {
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString folder = QStringLiteral(VANTOR_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder)) return {};
    const QString path = folder + "/" + QString::fromStdString(name);
    const QPixmap picture = window.grab();
    if (picture.isNull() || !picture.save(path, "PNG")) return {};
    return path.toStdString();
}

}  // namespace vantor::app::testing
