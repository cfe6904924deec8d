#pragma once
// The windows of a long ECU operation on a terminal: messages and the progress window's texts as
// lines on standard error, the progress as a bar there (redrawn in place on a terminal, in steps
// of a tenth otherwise), and a message that needs the user (switching the ignition off) answered
// with Enter on standard input. No dialogs: a command line names its files.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/UserInteraction.h"

namespace vantor::cli {

class CTerminalInteraction final : public common::IUserInteraction {
  public:
    // waitForEnter: every message waits for a line on in before the operation goes on.
    CTerminalInteraction(std::ostream& err, std::istream& in, bool terminal, bool waitForEnter);

    common::EAnswer Message(const std::string& text, const std::string& caption, common::EButtons buttons,
                            common::EIcon icon) override;
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&,
                                       bool) override {
        return std::nullopt;
    }
    std::string OpenFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string SaveFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    void ShowWait(const std::string& title, const std::string& text) override;
    void HideWait() override {}
    void OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) override;
    void UpdateProgress(std::int64_t position, const std::string& text) override;
    void CloseProgress() override;
    void BeginBusy() override {}
    void EndBusy() override {}
    void PumpMessages() override {}
    bool EscapePressed() override { return false; }

    // The bar as drawn: width characters of '#' and '.', then the percentage.
    static std::string Bar(std::int64_t position, std::int64_t maximum, int width = 40);

  private:
    void Line(const std::string& text);
    void EndBar();

    std::ostream& err_;
    std::istream& in_;
    bool terminal_;
    bool waitForEnter_;
    std::string title_;
    std::string text_;
    std::int64_t maximum_ = 0;
    int lastTenth_ = -1;
    bool barShown_ = false;
};

}  // namespace vantor::cli
