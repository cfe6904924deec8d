#pragma once
// The update check's windows in the program: the message window while the server is asked, then
// the download window while the main window is hidden; afterwards the main window comes back as it
// was (maximised or not) and its own progress bar is reset.
#include <QPointer>
#include <functional>
#include <memory>

#include "vantor/update/UpdateCheck.h"
#include "vantor/update/UpdateWindows.h"

namespace vantor::update {

class CQtUpdateView final : public IUpdateView {
  public:
    // mainWindow places the windows and is hidden during the download; resetMainProgress puts the
    // main window's progress bar back (range 0 to 20, position 0) when the download ends.
    CQtUpdateView(QWidget* mainWindow, std::function<void()> resetMainProgress);
    ~CQtUpdateView() override;

    void ShowChecking() override;
    void HideChecking() override;
    void OpenDownload() override;
    void ShowDownloaded(std::int64_t bytes) override;
    void CloseDownload() override;

    // The windows while they exist (for tests and pictures).
    CUpdateMessageWindow* CheckingWindow() const { return checking_.get(); }
    CUpdateProgressWindow* DownloadWindow() const { return download_.get(); }

  private:
    QPoint Position() const;

    QPointer<QWidget> main_;
    std::function<void()> resetMainProgress_;
    std::unique_ptr<CUpdateMessageWindow> checking_;
    std::unique_ptr<CUpdateProgressWindow> download_;
    bool mainWasVisible_ = false;
    bool mainWasMaximized_ = false;
};

}  // namespace vantor::update
