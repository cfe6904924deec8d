#pragma once
// Makes Qt widgets from a page model's script controls, inside a container widget, and keeps them in
// step with the model both ways: user actions go to the model's commit functions, script changes
// come back through the model observer. Used by the variables page and the map page's side panel.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "vantor/pages/IPageModelObserver.h"

namespace common {
class ISettingsStore;
}

namespace vantor::pages {

class CPageModel;

// The two fonts of script controls: value and text boxes, labels (Arial, pixel size from the
// settings VariablesBoxesFontSize and VariablesLabelsFontSize; default 16, below 1 means 16).
struct SControlFonts {
    QFont boxes;
    QFont labels;
    int boxPixels = 16;
    int labelPixels = 16;
};
SControlFonts ScriptControlFonts(const common::ISettingsStore& settings);
// A decimal font-size setting text: its number, or 16 when missing, not a number or below 1.
int FontSizeFromSetting(const std::string& text);

class CControlWidgets : public QObject, public IPageModelObserver {
    Q_OBJECT
  public:
    // The widgets are children of container, placed at the model's rectangles.
    CControlWidgets(CPageModel& model, QWidget& container, SControlFonts fonts, QObject* parent = nullptr);
    ~CControlWidgets() override;

    // Re-reads every control's state from the model (after the online state changed, for instance).
    void SyncAll();
    // The widget made for the control at this creation position, or null.
    QWidget* WidgetAt(int position) const;
    // Creation position of the control a widget belongs to, or -1.
    int PositionOf(const QWidget* widget) const;
    const SControlFonts& Fonts() const { return fonts_; }

    // IPageModelObserver
    void ControlsReset() override;
    void ControlAdded(int position) override;
    void ControlChanged(int position) override;
    void PageLoaded() override;

  signals:
    void pageLoaded();

  private:
    void Apply(int position);
    CPageModel& model_;
    QWidget& container_;
    SControlFonts fonts_;
    std::vector<QPointer<QWidget>> widgets_;
    QObject* focusFilter_ = nullptr;
};

}  // namespace vantor::pages
