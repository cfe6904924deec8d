/*
 * Declares the Qt implementation of the interaction seam, together with the filter conversion its
 * file dialogs use. It is a QObject so that it can filter application events for Escape.
 */
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "common/UserInteraction.h"
class QProgressDialog;
class QDialog;
class QLabel;

namespace common {

// The program's filter texts ("Supported File Types(*.cal,*.bin)") in Qt's form ("... (*.cal *.bin)").
QString QtFileFilter(const std::string& filter);

// Qt dialogs for the interaction seam. The parent is the window dialogs are centred on.
class CQtUserInteraction final : public QObject, public IUserInteraction {
    Q_OBJECT
  public:
    explicit CQtUserInteraction(QWidget* parent = nullptr);
    ~CQtUserInteraction() override;
    // Dialogs opened later use the new parent. The wait window, built once, keeps the parent it
    // was made with.
    void SetParentWindow(QWidget* parent);

    EAnswer Message(const std::string& text, const std::string& caption, EButtons buttons,
                    EIcon icon) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial, bool masked) override;
    std::string OpenFile(const std::string& title, const std::string& startDir,
                         const std::string& filter) override;
    std::string SaveFile(const std::string& title, const std::string& startPath,
                         const std::string& filter) override;
    std::string ChooseFolder(const std::string& title, const std::string& startDir) override;
    void ShowWait(const std::string& title, const std::string& text) override;
    void HideWait() override;
    void OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) override;
    void UpdateProgress(std::int64_t position, const std::string& text) override;
    void CloseProgress() override;
    void BeginBusy() override;
    void EndBusy() override;
    void PumpMessages() override;
    bool EscapePressed() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A QPointer becomes null when its object is destroyed, for example along with its parent
    // window, so the checks in the methods see null rather than a dangling pointer.
    QPointer<QWidget> parent_;
    QPointer<QDialog> wait_;
    QPointer<QLabel> waitLabel_;
    QPointer<QProgressDialog> progress_;
    // Set by the event filter on Escape and cleared when EscapePressed reads it.
    bool escape_ = false;
    // Override cursors pushed and not yet popped.
    int busyDepth_ = 0;
};

}  // namespace common
