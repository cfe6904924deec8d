#pragma once
// The variables page window: a thin view of CVariablesPageModel. Its controls sit on a canvas that
// fills the page, with the horizontal scroll bar along the bottom when the columns do not fit.
#include <QScrollBar>
#include <memory>

#include "vantor/pages/ControlWidgets.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/VariablesPageModel.h"

namespace vantor::pages {

class CVariablesPageWindow : public CPageWindow {
    Q_OBJECT
  public:
    CVariablesPageWindow(ecu::SScriptContext& context, IPageSite* site, const SControlFonts& fonts,
                         QWidget* parent = nullptr);
    ~CVariablesPageWindow() override;

    CVariablesPageModel& Variables() { return *variables_; }
    CControlWidgets& ControlWidgets() { return *widgets_; }
    QScrollBar& HorizontalBar() { return *bar_; }
    QWidget& Canvas() { return *canvas_; }
    // The user interaction the save and load commands ask with.
    void SetUserInteraction(common::IUserInteraction* ui) { ui_ = ui; }
    // Forget the stored size so that the next refresh lays the page out and re-runs the script.
    void ForgetStoredSize() { variables_->ForgetStoredSize(); }

    bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) override;
    lua_State* GetPageState() override;
    void StartPageTimer(int period) override;
    void StopPageTimer() override;
    void RefreshPage() override;
    void ReloadPage() override;
    bool LoadScript() override;

  protected:
    void OnPageTimer() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void AfterLayout();
    void ScrollEnded();

    CVariablesPageModel* variables_;  // owned by the base
    QWidget* canvas_;
    QScrollBar* bar_;
    std::unique_ptr<CControlWidgets> widgets_;
    common::IUserInteraction* ui_ = nullptr;
    bool online_ = false;
};

}  // namespace vantor::pages
