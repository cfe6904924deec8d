/*
 * Stacks side-panel controls downwards, each with an optional label above its box, spanning the
 * panel width less 21 (at least 10). The running y moves past each control plus a gap, and a
 * control is visible only if it and the margin fit the height.
 */
#include "vantor/pages/map/MapSidePanelLayout.h"

#include <algorithm>

namespace vantor::pages {

SControlPlacement CMapSidePanelLayout::Place(const SControlRequest& request) {
    SControlPlacement placement;
    const int width = std::max(width_ - 21, 10);
    const int x = 10;
    int y = y_;
    if (request.hasLabel || request.kind == EControlKind::Label) {
        placement.label = {x, y, width, kLabelHeight};
        y += kLabelHeight;
    }
    if (request.kind != EControlKind::Label) {
        placement.control = {x, y, width, kBoxHeight};
        y += kBoxHeight;
    }
    placement.visible = y + kMargin <= height_;
    y_ = y + kGap;
    return placement;
}

}  // namespace vantor::pages
