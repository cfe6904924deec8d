#pragma once
// The windows of the programming commands and of the calibration transfers: their progress
// window is CProgressWindow; messages, questions and file dialogs are those of the program.
#include <memory>

#include "common/UserInteraction.h"

class QWidget;

namespace vantor::programming {

class CProgressWindow;

class CProgrammingWindows final : public common::IUserInteraction {
  public:
    // program: the program's own interaction (not owned); mainWindow: what the window centres on.
    CProgrammingWindows(common::IUserInteraction& program, QWidget* mainWindow);
    ~CProgrammingWindows() override;

    common::EAnswer Message(const std::string& text, const std::string& caption, common::EButtons buttons,
                            common::EIcon icon) override {
        return program_.Message(text, caption, buttons, icon);
    }
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial, bool masked) override {
        return program_.AskText(caption, prompt, initial, masked);
    }
    std::string OpenFile(const std::string& title, const std::string& startDir,
                         const std::string& filter) override {
        return program_.OpenFile(title, startDir, filter);
    }
    std::string SaveFile(const std::string& title, const std::string& startPath,
                         const std::string& filter) override {
        return program_.SaveFile(title, startPath, filter);
    }
    std::string ChooseFolder(const std::string& title, const std::string& startDir) override {
        return program_.ChooseFolder(title, startDir);
    }
    void ShowWait(const std::string& title, const std::string& text) override {
        program_.ShowWait(title, text);
    }
    void HideWait() override { program_.HideWait(); }
    void OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) override;
    void UpdateProgress(std::int64_t position, const std::string& text) override;
    void CloseProgress() override;
    void BeginBusy() override { program_.BeginBusy(); }
    void EndBusy() override { program_.EndBusy(); }
    void PumpMessages() override { program_.PumpMessages(); }
    bool EscapePressed() override { return program_.EscapePressed(); }

    // The progress window while it is open (nullptr otherwise).
    CProgressWindow* Window() const;

  private:
    common::IUserInteraction& program_;
    QWidget* mainWindow_;
    std::unique_ptr<CProgressWindow> window_;
};

}  // namespace vantor::programming
