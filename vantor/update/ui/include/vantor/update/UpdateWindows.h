#pragma once
// The update check's two windows: the small top-most message window ("Checking for updates") and
// the download window with its text line and progress bar. Both are placed with their top-left
// corner 200 pixels left of and 100 pixels above the centre of the main window.
#include <QPoint>
#include <QSize>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace vantor::update {

inline constexpr int kTextControlId = 1038;
inline constexpr int kProgressControlId = 1226;
inline constexpr QSize kMessageWindowSize{200, 100};
inline constexpr QSize kProgressWindowSize{400, 200};

// Top-left corner of a window placed over a main window whose centre is centre.
QPoint UpdateWindowPosition(QPoint centre);

// A captioned pop-up holding one text line.
class CUpdateMessageWindow final : public QWidget {
  public:
    CUpdateMessageWindow(const QString& title, const QString& text, QWidget* owner);
    QLabel* Text() const { return text_; }

  private:
    QLabel* text_;
};

// A text line above a progress bar.
class CUpdateProgressWindow final : public QWidget {
  public:
    CUpdateProgressWindow(const QString& title, const QString& text, int maximum, QWidget* owner);
    QLabel* Text() const { return text_; }
    QProgressBar* Progress() const { return progress_; }

  private:
    QLabel* text_;
    QProgressBar* progress_;
};

}  // namespace vantor::update
