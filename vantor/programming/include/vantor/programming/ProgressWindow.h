#pragma once
// The message window of programming and calibration transfers: a text line above a progress
// bar, 400 x 200 pixels, centred on the main window and kept on top of it.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vantor::programming {

class CProgressWindow final : public QDialog {
  public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    explicit CProgressWindow(QWidget* mainWindow);

    // Shows the window centred on the main window (or the screen without one).
    void Open(const QString& title, const QString& text, int maximum);
    void SetPosition(int position);
    void SetText(const QString& text);

    QString Text() const;
    int Position() const;
    int Maximum() const;

  protected:
    // A long operation cannot be walked away from: the window closes when the operation ends.
    void reject() override {}

  private:
    QWidget* mainWindow_;
    QLabel* text_;
    QProgressBar* bar_;
};

}  // namespace vantor::programming
