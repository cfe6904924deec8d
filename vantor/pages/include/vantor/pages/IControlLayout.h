#pragma once
// Where a page kind puts the controls its script creates (the variables page's columns, the map page's
// side panel). The page model asks the layout once per created control.
#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

struct SControlRequest {
    EControlKind kind = EControlKind::Label;  // Label here means a text line (NewText)
    EButtonStyle style = EButtonStyle::Push;
    bool hasLabel = false;     // the control gets a name label in front of it
    int interactiveCount = 0;  // value fields, buttons, text fields and drop-downs created before it
    int totalCount = 0;        // all controls (labels and text lines included) created before it
};

struct SControlPlacement {
    SRect label;    // used when the request has a label (or for a text line)
    SRect control;  // the control itself
    bool visible = true;
};

class IControlLayout {
  public:
    virtual ~IControlLayout() = default;
    // All controls were destroyed: start again at the top.
    virtual void Reset() = 0;
    virtual SControlPlacement Place(const SControlRequest& request) = 0;
};

}  // namespace vantor::pages
