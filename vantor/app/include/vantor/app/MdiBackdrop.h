#pragma once
// The MDI area of the main window: page windows as tabs, and while none is open a quiet backdrop
// naming the program and how to open a page.
#include <QMdiArea>

namespace vantor::app {

class CMdiBackdrop final : public QMdiArea {
  public:
    explicit CMdiBackdrop(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantor::app
