/*
 * Places a page's controls top to bottom in columns. Place sets the control and optional label
 * rectangles at the current cursor and then moves the cursor down. When a column reaches the
 * bottom margin, the next control starts a new column to the right of the widest content so far.
 * DecideScroll then decides whether a horizontal scroll bar is needed for that content width.
 */
#include "vantor/pages/VariablesLayout.h"

#include <algorithm>

namespace vantor::pages {

void CVariablesLayout::Reset() {
    x_ = kTopLeftX;
    y_ = kTopLeftY;
    gap_ = kDefaultGap;
    contentWidth_ = 0;
}

void CVariablesLayout::Advance(int height, int right) {
    y_ += height;
    // The right edge is shifted back by Shift(), matching the subtraction in Place, and 10 is
    // added as a margin.
    contentWidth_ = std::max(contentWidth_, right + Shift() + 10);
    // Column rule: the next control starts a new column at the top, with the default gap.
    if (y_ >= clientHeight_ - kColumnBottomMargin) {
        // The new column starts 4 units right of the widest content placed so far.
        x_ = contentWidth_ + 4;
        y_ = kTopLeftY;
        gap_ = kDefaultGap;
    }
}

void CVariablesLayout::Space(int interactiveCount) {
    // Spacing is only added when the group had interactive controls.
    if (interactiveCount <= 0) return;
    y_ += kSpace;
    if (y_ >= clientHeight_ - kColumnBottomMargin) {
        x_ = contentWidth_ + 4;
        y_ = kTopLeftY;
        gap_ = kDefaultGap;
    }
}

SControlPlacement CVariablesLayout::Place(const SControlRequest& request) {
    SControlPlacement p;
    const int labelHeight = metrics_.labelFontPixels + 2;
    const int boxHeight = metrics_.boxFontPixels + 4;
    const int left = x_ - Shift();
    // The label takes the gap_ width at the left, and the control normally starts at left + gap_.
    if (request.hasLabel) p.label = {left, y_, gap_, labelHeight};

    switch (request.kind) {
        case EControlKind::Label:  // a text line
            // A text line spans both the label and value widths, and its control rectangle is the
            // label itself.
            p.label = {left, y_, gap_ + kValueWidth, labelHeight};
            p.control = p.label;
            Advance(labelHeight + 4, p.label.Right());
            break;
        case EControlKind::ValueField:
            p.control = {left + gap_, y_, kValueWidth, boxHeight};
            Advance(boxHeight, p.control.Right());
            break;
        case EControlKind::TextField:
            p.control = {left + gap_, y_, kTextWidth, boxHeight};
            Advance(boxHeight + 3, p.control.Right());
            break;
        case EControlKind::DropDown:
            p.control = {left + gap_, y_, metrics_.comboTextWidth + kComboExtra, boxHeight};
            Advance(boxHeight, p.control.Right());
            break;
        case EControlKind::Button:
            // A push button spans the whole gap plus extra width from the left edge; other buttons
            // sit in the control column.
            if (request.style == EButtonStyle::Push) {
                p.control = {left, y_, gap_ + kButtonExtra, boxHeight};
            } else {
                p.control = {left + gap_, y_, kBoxWidth, boxHeight};
            }
            Advance(boxHeight, p.control.Right());
            break;
    }
    return p;
}

SScrollDecision CVariablesLayout::DecideScroll(int clientWidth, int clientHeight, int contentWidth) {
    SScrollDecision d;
    // For example, a 800×600 client with content 1200 wide gives a range of 1200 and a page size
    // of 800. Clients narrower than 151 or lower than 81 never scroll, and content exactly as wide
    // as the client still shows the bar.
    if (clientWidth >= 151 && clientHeight >= 81 && contentWidth >= clientWidth) {
        d.show = true;
        d.range = contentWidth;
        d.pageSize = clientWidth;
    }
    return d;
}

}  // namespace vantor::pages
