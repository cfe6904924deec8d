#pragma once
// Lets a page window follow its headless page model: controls are made, changed or all destroyed.
namespace vantor::pages {

class IPageModelObserver {
  public:
    virtual ~IPageModelObserver() = default;
    // Every control was destroyed (a load or reload starts).
    virtual void ControlsReset() = 0;
    // A control was created; position is its place in the creation order.
    virtual void ControlAdded(int position) = 0;
    // The script changed a control (value, text, type, read-only, check, items, selection, help text).
    virtual void ControlChanged(int position) = 0;
    // A load or reload finished (Setup has run).
    virtual void PageLoaded() = 0;
};

}  // namespace vantor::pages
