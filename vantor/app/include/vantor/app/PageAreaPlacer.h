#pragma once
// Places page windows in the page area by the two slots' stored rectangles, and stores a slot's
// rectangle when the user finishes moving or resizing its window. The decisions are CPagePlacement's;
// this class only applies them to the sub-windows.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>

#include "common/SettingsStore.h"
#include "vantor/app/PagePlacement.h"
#include "vantor/pages/PageTypes.h"

class QMdiArea;
class QMdiSubWindow;

namespace vantor::app {

class CPageAreaPlacer : public QObject {
    Q_OBJECT
  public:
    CPageAreaPlacer(QMdiArea& area, common::ISettingsStore& settings, QObject* parent = nullptr);

    // A page window has opened in slot; other is the other slot's window or null.
    void Place(QMdiSubWindow* window, pages::ESlot slot, QMdiSubWindow* other);
    // The page area's size in pixels (its viewport).
    QSize AreaSize() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QMdiSubWindow* window, EPlacementSlot slot);
    void StoreIfMoved(QMdiSubWindow* window);

    QMdiArea& area_;
    common::ISettingsStore& settings_;
    std::map<QMdiSubWindow*, EPlacementSlot> slots_;
    // The window the user is dragging and where it was when the drag began.
    QPointer<QMdiSubWindow> dragged_;
    QRect dragStart_;
};

}  // namespace vantor::app
