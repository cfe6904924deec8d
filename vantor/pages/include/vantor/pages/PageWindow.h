#pragma once
// The base of every page window (map, variables, gauges, scope and settings pages). It holds what
// the page tree gave the page (title, script path, tree item), its help text, its page timer (timer 1)
// and, for script pages, the headless page model whose controls it shows. The virtual operations are
// the page's contract with the main window and the page tree; their defaults do what a plain page does.
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "vantor/pages/PageTypes.h"

struct lua_State;

namespace vantor::pages {

class CPageModel;

class CPageWindow : public QWidget {
    Q_OBJECT
  public:
    // model may be null (pages without a Lua state, such as the settings page).
    CPageWindow(EPageClass pageClass, std::unique_ptr<CPageModel> model, QWidget* parent = nullptr);
    ~CPageWindow() override;

    EPageClass PageClass() const { return pageClass_; }
    CPageModel* Model() const { return model_.get(); }

    // What the page tree gave the page when it opened (first update).
    void SetPageTitle(const std::string& title);
    const std::string& PageTitle() const { return title_; }
    void SetScriptPath(const std::string& path);
    const std::string& ScriptPath() const { return scriptPath_; }
    void SetTreeItem(int item) { treeItem_ = item; }  // -1: not bound
    int TreeItem() const { return treeItem_; }
    // SetPageHelpText of the script API lands here for the page that is current.
    void SetPageHelpText(const std::string& text);
    const std::string& PageHelpText() const;

    // Page timer period in ms (TimerInterval, at least 10); used by the next StartPageTimer.
    void SetTimerPeriod(int milliseconds);
    int TimerPeriod() const { return timerPeriod_; }
    bool IsPageTimerRunning() const { return timer_.isActive(); }
    // While a page is being opened from the tree, resizes do not refresh it.
    void SetOpening(bool opening) { opening_ = opening; }
    bool IsOpening() const { return opening_; }

    // --- the page's virtual operations, in their fixed order ---
    // 1. A key-down the main window did not consume; true when handled.
    virtual bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers);
    // 2. The page's window became the active page window: refresh, then select the page's tree item.
    virtual void ActivatePage();
    // 3. The page's window stopped being the active one.
    virtual void DeactivatePage();
    // 4. The page's Lua state (used by the button and drop-down callbacks); null when none.
    virtual lua_State* GetPageState();
    // 5. After a size change.
    virtual void RelayoutPage();
    // 6. Show the script's own help.
    virtual void ShowScriptHelp();
    // 7. Start timer 1 with the page timer period (the argument is for pages that keep their own period).
    virtual void StartPageTimer(int period);
    // 8. Stop timer 1.
    virtual void StopPageTimer();
    // 9. Make this page the current page of its kind and bring its content up to date.
    virtual void RefreshPage();
    // 10, 11. Reserved for the gauges page.
    virtual void LivePageHook1();
    virtual void LivePageHook2();
    // 12. Reload and refresh.
    virtual void ReloadPage();
    // 13. Create the page state and run the page script; false when it failed.
    virtual bool LoadScript();

  signals:
    // ActivatePage asks the page tree to select the page's item.
    void selectTreeItemRequested(int treeItem);
    // A page asks to become the main window's current page (the help view shows its help text).
    void pageBecameCurrent(vantor::pages::CPageWindow* page);
    // The page window is going away (closed): the tree unbinds it.
    void pageClosing(vantor::pages::CPageWindow* page);

  protected:
    // Timer 1 fired: the page's tick (default: the model's tick).
    virtual void OnPageTimer();
    void StartTimer1(int periodMs);
    void StopTimer1();
    void closeEvent(QCloseEvent* event) override;
    // Keys that reach the page go through PreTranslatePageKey.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    EPageClass pageClass_;
    std::unique_ptr<CPageModel> model_;
    std::string title_;
    std::string scriptPath_;
    std::string helpText_;
    int treeItem_ = -1;
    int timerPeriod_ = 10;
    bool opening_ = false;
    QTimer timer_;
};

}  // namespace vantor::pages
