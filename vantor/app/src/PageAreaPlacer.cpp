/*
 * Lays out page subwindows in an MDI area from rectangles stored as fractions of the area, and
 * stores them again when the user moves or resizes a window with the mouse. Place maps the page
 * slot to a placement slot and registers both windows. It then asks CPagePlacement::Decide for a
 * mode and applies its rectangles or maximises the window. The event filter notes the geometry at
 * mouse press. On release over the same window, StoreIfMoved writes that window's rectangle for
 * its slot. slots_ ties each watched window to its slot until the window is destroyed.
 */
#include "vantor/app/PageAreaPlacer.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vantor::app {

namespace {

EPlacementSlot ToPlacementSlot(pages::ESlot slot) {
    // Any slot other than Live maps to Calibration.
    return slot == pages::ESlot::Live ? EPlacementSlot::Live : EPlacementSlot::Calibration;
}

EPlacementSlot Other(EPlacementSlot slot) {
    return slot == EPlacementSlot::Calibration ? EPlacementSlot::Live : EPlacementSlot::Calibration;
}

QRect ToQRect(const SPlacementRect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

CPageAreaPlacer::CPageAreaPlacer(QMdiArea& area, common::ISettingsStore& settings, QObject* parent)
    : QObject(parent), area_(area), settings_(settings) {}

QSize CPageAreaPlacer::AreaSize() const { return area_.viewport()->size(); }

void CPageAreaPlacer::Place(QMdiSubWindow* window, pages::ESlot pageSlot, QMdiSubWindow* other) {
    if (window == nullptr) return;
    const EPlacementSlot slot = ToPlacementSlot(pageSlot);
    // Registering first means a window reused in the other role has its slot updated before any
    // later drag is stored.
    Watch(window, slot);
    if (other != nullptr) Watch(other, Other(slot));
    const QSize area = AreaSize();
    // Both slots' stored fractions and the current viewport size are read on every call, so the
    // layout follows the latest settings.
    const SPlacementDecision decision = CPagePlacement::Decide(slot, CPagePlacement::Read(settings_, slot),
                                                               CPagePlacement::Read(settings_, Other(slot)),
                                                               other != nullptr, area.width(), area.height());
    switch (decision.mode) {
        case EPlacementMode::OwnRect:
        case EPlacementMode::Tile:
            if (other != nullptr) {
                other->showNormal();
                other->setGeometry(ToQRect(decision.other));
            }
            window->showNormal();
            window->setGeometry(ToQRect(decision.page));
            break;
        // Decide picks this mode only when no other window is open, so there is nothing else to
        // lay out.
        case EPlacementMode::Maximise:
            window->showMaximized();
            break;
    }
}

void CPageAreaPlacer::Watch(QMdiSubWindow* window, EPlacementSlot slot) {
    // emplace fails for a window already tracked, and then only its slot changes. The filter and
    // the destroyed connection are installed once per window.
    if (slots_.emplace(window, slot).second) {
        window->installEventFilter(this);
        // Erasing on destruction keeps slots_ from holding a pointer to a deleted window.
        connect(window, &QObject::destroyed, this, [this, window] { slots_.erase(window); });
    } else {
        slots_[window] = slot;
    }
}

bool CPageAreaPlacer::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QMdiSubWindow*>(watched);
    if (window == nullptr) return QObject::eventFilter(watched, event);
    // Only what the user does with the mouse on the window's frame is stored: placing windows from
    // the program (opening, tiling, maximising) never changes the stored rectangles.
    if (event->type() == QEvent::MouseButtonPress) {
        // A release counts only on the window that saw the press, so a press on one window and a
        // release on another store nothing.
        dragged_ = window;
        dragStart_ = window->geometry();
    } else if (event->type() == QEvent::MouseButtonRelease && dragged_ == window) {
        StoreIfMoved(window);
        dragged_ = nullptr;
    }
    // Events are never consumed, so the subwindow still handles its own dragging and resizing.
    return QObject::eventFilter(watched, event);
}

void CPageAreaPlacer::StoreIfMoved(QMdiSubWindow* window) {
    // Maximised or minimised geometry is not stored. Neither is an unchanged rectangle, as after a
    // plain click.
    if (window->isMaximized() || window->isMinimized() || window->geometry() == dragStart_) return;
    auto it = slots_.find(window);
    if (it == slots_.end()) return;
    const QRect g = window->geometry();
    const QSize area = AreaSize();
    CPagePlacement::Store(settings_, it->second, {g.x(), g.y(), g.width(), g.height()}, area.width(),
                          area.height());
}

}  // namespace vantor::app
