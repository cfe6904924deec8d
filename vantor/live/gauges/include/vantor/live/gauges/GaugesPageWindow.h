#pragma once
// The gauges page window: draws the page's gauges on black, with the playback buttons and the
// slider below them; forwards keys, mouse drags and the gauge menu to CGaugesPageModel and runs
// its tick on the page timer.
#include <QPointer>
#include <array>
#include <memory>

#include "vantor/live/gauges/DialPainter.h"
#include "vantor/live/gauges/GaugesPageModel.h"
#include "vantor/pages/PageWindow.h"

class QPushButton;
class QSlider;

namespace common {
class IUserInteraction;
}

namespace vantor::live {

class CGaugesPageWindow : public pages::CPageWindow {
    Q_OBJECT
  public:
    CGaugesPageWindow(ecu::SScriptContext& context, pages::IPageSite* site, QWidget* parent = nullptr);
    ~CGaugesPageWindow() override;

    CGaugesPageModel& Gauges() { return *model_; }
    QSlider* Slider() const { return slider_; }
    QPushButton* Button(EGaugeButton button) const;

    // The page's name holds "Custom" (case-sensitive): it offers "Edit Custom Gauges".
    bool IsCustomPage() const;
    // "Edit Custom Gauges": the selection dialog; after its Save the page is built again from the
    // rewritten script. Returns whether the dialog was accepted.
    bool EditCustomGauges();
    // Lays out the gauges for the page's size.
    void LayoutGauges();

    // CPageWindow
    bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) override;
    void DeactivatePage() override;
    void RelayoutPage() override;
    void StartPageTimer(int period) override;
    void StopPageTimer() override;
    void RefreshPage() override;
    void ReloadPage() override;
    bool LoadScript() override;

  protected:
    void OnPageTimer() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void TimerControl(int interval);
    void ShowGaugeMenu(int gauge, const QPoint& globalPos);
    void UpdateSlider();
    void PlaceControls();

    CGaugesPageModel* model_;
    std::array<QPushButton*, 6> buttons_{};
    QSlider* slider_ = nullptr;
    std::array<CDialFaceCache, kMaxGauges> faces_;
};

}  // namespace vantor::live
