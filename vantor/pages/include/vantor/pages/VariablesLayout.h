#pragma once
// The column layout of the variables page: labels in a column of width `gap`, the control beside
// them, columns wrapping at the page's bottom, everything shifted left by the horizontal scroll offset.
// Headless: it works from the font sizes and the page size, so every pixel rule is testable.
#include "vantor/pages/IControlLayout.h"

namespace vantor::pages {

struct SVariablesMetrics {
    int labelFontPixels = 16;  // label height is this + 2
    int boxFontPixels = 16;    // box height is this + 4
    int comboTextWidth = 180;  // width of "A long combo is long enough" in the box font
};

// The horizontal scroll bar's state after a layout.
struct SScrollDecision {
    bool show = false;
    int range = 0;     // 0 .. range (the content width)
    int pageSize = 0;  // the client width
};

class CVariablesLayout final : public IControlLayout {
  public:
    static constexpr int kDefaultGap = 250;
    static constexpr int kTopLeftX = 10;  // the page's placeholder control
    static constexpr int kTopLeftY = 10;
    static constexpr int kValueWidth = 113;
    static constexpr int kTextWidth = 233;
    static constexpr int kComboExtra = 23;
    static constexpr int kButtonExtra = 13;
    static constexpr int kBoxWidth = 43;
    static constexpr int kSpace = 24;
    static constexpr int kColumnBottomMargin = 65;
    static constexpr int kScrollBarHeight = 24;

    void SetMetrics(const SVariablesMetrics& metrics) { metrics_ = metrics; }
    const SVariablesMetrics& Metrics() const { return metrics_; }
    void SetClientHeight(int height) { clientHeight_ = height; }
    // -1 when no scroll bar is shown, otherwise the bar's position.
    void SetScrollOffset(int offset) { scrollOffset_ = offset; }
    int ScrollOffset() const { return scrollOffset_; }
    void SetGap(int gap) { gap_ = gap; }
    int Gap() const { return gap_; }
    // The rightmost right edge of any control (unshifted) plus 10.
    int ContentWidth() const { return contentWidth_; }
    int CursorX() const { return x_; }
    int CursorY() const { return y_; }

    // NewSpace: 24 pixels down (with the column rule) once an interactive control exists.
    void Space(int interactiveCount);

    void Reset() override;
    SControlPlacement Place(const SControlRequest& request) override;

    // Whether a page of this client size shows the horizontal scroll bar for this content width.
    static SScrollDecision DecideScroll(int clientWidth, int clientHeight, int contentWidth);

  private:
    int Shift() const { return scrollOffset_ < 0 ? 0 : scrollOffset_; }
    void Advance(int height, int right);

    SVariablesMetrics metrics_;
    int clientHeight_ = 600;
    int scrollOffset_ = -1;
    int gap_ = kDefaultGap;
    int x_ = kTopLeftX;
    int y_ = kTopLeftY;
    int contentWidth_ = 0;
};

}  // namespace vantor::pages
