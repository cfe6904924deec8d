#pragma once
// The scope page: the oscilloscope over a row of buttons (rewind, forward, record, stop, pause, play,
// save, load), the position slider and the time-base list. It forwards the buttons to the page model's
// recorder, owns the page timer, and answers the main window's "Record" command by declining it.
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <map>

#include "vantor/live/scope/OScopeWidget.h"
#include "vantor/live/scope/ScopePageModel.h"
#include "vantor/pages/PageWindow.h"

namespace vantor::live {

// Control numbers of the page's buttons (the texts and tooltips follow them).
enum EScopeControl {
    kScopeRewind = 1103,
    kScopeForward = 1104,
    kScopeStop = 1105,
    kScopePlay = 1107,
    kScopeSave = 1108,
    kScopeRecord = 1109,
    kScopeLoad = 1110,
    kScopePause = 1196,
    kScopeSlider = 1070,
    kScopeTimeBase = 1119,
};

// Pages whose name begins with this offer "Edit Custom Plots".
inline constexpr const char* kCustomPagePrefix = "Custom";
// The dynamic property that tells the main window the page declines its "Record" command.
inline constexpr const char* kDeclinesRecordProperty = "declinesRecordCommand";

class CScopePageWindow : public pages::CPageWindow, public IScopeView {
    Q_OBJECT
  public:
    CScopePageWindow(ecu::SScriptContext& context, pages::IPageSite* site, QWidget* parent = nullptr);
    ~CScopePageWindow() override;

    CScopePageModel& Scope() { return *scope_; }
    COScopeWidget& Oscilloscope() { return *scopeWidget_; }
    QPushButton* Button(int control) const;
    QSlider& Slider() { return *slider_; }
    QComboBox& TimeBase() { return *timeBase_; }

    // The page has no start or stop of recording for the main window's "Record" command.
    bool DeclinesRecordCommand() const { return true; }
    // Whether "Edit Custom Plots" applies (the page name begins with "Custom").
    bool IsCustomPage() const;
    // "Edit Custom Plots": the plot selection dialog; on Save the page loads its new script.
    void EditCustomPlots();

    // The buttons, as a click runs them.
    void Press(int control);

    // CPageWindow
    bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) override;
    void ActivatePage() override;
    void RelayoutPage() override;
    void StartPageTimer(int period) override;
    void StopPageTimer() override;
    void RefreshPage() override;
    void ReloadPage() override;
    bool LoadScript() override;

    // IScopeView
    void ResetImages() override;
    void DrawLive(const SLiveStep& step) override;

  signals:
    // The page's Record and Stop buttons set and clear the main window's record flag.
    void recordFlagChanged(bool recording);

  protected:
    void OnPageTimer() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void TimeBaseChosen(int index);
    void SliderMoved(int value);
    void UpdateSlider();

    CScopePageModel* scope_;
    COScopeWidget* scopeWidget_;
    QSlider* slider_;
    QComboBox* timeBase_;
    std::map<int, QPushButton*> buttons_;
};

}  // namespace vantor::live
