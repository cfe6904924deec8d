#pragma once
// The library's own messages and small windows: Qt dialogs when the host program is a Qt GUI
// program, standard error otherwise. Tests put a scripted interaction in front of both.
#include <memory>

#include "common/UserInteraction.h"

namespace common {
class CQtUserInteraction;
}

namespace ecutalk {

class CHostInteraction final : public common::IUserInteraction {
  public:
    CHostInteraction();
    ~CHostInteraction() override;

    // Not owned; nullptr returns to the host's own interaction.
    void SetOverride(common::IUserInteraction* ui) { override_ = ui; }
    // True when messages would go to Qt windows now (the host has a QApplication).
    bool UsesQtWindows();

    common::EAnswer Message(const std::string& text, const std::string& caption, common::EButtons buttons,
                            common::EIcon icon) override;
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

  private:
    common::IUserInteraction& Target();

    common::IUserInteraction* override_ = nullptr;
    std::unique_ptr<common::CQtUserInteraction> qt_;
    std::unique_ptr<common::CConsoleInteraction> console_;
};

}  // namespace ecutalk
