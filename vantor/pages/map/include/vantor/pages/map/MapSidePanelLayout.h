#pragma once
// The map page's side panel: script controls stacked top to bottom, each the panel's width
// minus 21 pixels; a control that would come within 8 pixels of the panel's bottom is hidden.
#include "vantor/pages/IControlLayout.h"

namespace vantor::pages {

class CMapSidePanelLayout final : public IControlLayout {
  public:
    static constexpr int kMargin = 8;
    static constexpr int kLabelHeight = 18;
    static constexpr int kBoxHeight = 24;
    static constexpr int kGap = 4;
    static constexpr int kTop = 20;  // below the group box's title

    void SetPanelSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int PanelWidth() const { return width_; }
    int PanelHeight() const { return height_; }

    void Reset() override { y_ = kTop; }
    SControlPlacement Place(const SControlRequest& request) override;

  private:
    int width_ = 220;
    int height_ = 600;
    int y_ = kTop;
};

}  // namespace vantor::pages
