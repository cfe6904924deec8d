#pragma once
// The splash window shown while the program starts: the product and version, closed after two
// seconds by itself.
class QWidget;

namespace vantor::app {

inline constexpr int kSplashMilliseconds = 2000;

// Shows the splash over the screen of `over` and returns at once; it closes and deletes itself.
QWidget* ShowSplash(int milliseconds = kSplashMilliseconds);

}  // namespace vantor::app
