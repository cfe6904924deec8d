/*
 * Holds the answers fixed at construction and two public flags set on a refusal, which the caller
 * reads after Connect to decide whether to add a generic message. Every forwarding method passes
 * its arguments to inner_ unchanged, so file dialogs, progress, busy state and escape checks
 * behave as the wrapped interaction does.
 */
#pragma once
// Answers the identity question and the password dialog of connecting from command-line
// options, passing every other interaction to another implementation.
#include <iosfwd>
#include <optional>
#include <string>

#include "common/UserInteraction.h"

namespace vantor::session {

class CCliPrompts final : public common::IUserInteraction {
  public:
    // inner_ and err_ are kept as references, so both must outlive the object; the password is
    // moved in.
    CCliPrompts(common::IUserInteraction& inner, std::ostream& err, bool acceptIdMismatch,
                std::optional<std::string> password)
        : inner_(inner), err_(err), acceptIdMismatch_(acceptIdMismatch), password_(std::move(password)) {}

    common::EAnswer Message(const std::string& text, const std::string& caption, common::EButtons buttons,
                            common::EIcon icon) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial, bool masked) override;

    std::string OpenFile(const std::string& title, const std::string& startDir,
                         const std::string& filter) override {
        return inner_.OpenFile(title, startDir, filter);
    }
    std::string SaveFile(const std::string& title, const std::string& startPath,
                         const std::string& filter) override {
        return inner_.SaveFile(title, startPath, filter);
    }
    std::string ChooseFolder(const std::string& title, const std::string& startDir) override {
        return inner_.ChooseFolder(title, startDir);
    }
    void ShowWait(const std::string& title, const std::string& text) override {
        inner_.ShowWait(title, text);
    }
    void HideWait() override { inner_.HideWait(); }
    void OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) override {
        inner_.OpenProgress(title, text, maximum);
    }
    void UpdateProgress(std::int64_t position, const std::string& text) override {
        inner_.UpdateProgress(position, text);
    }
    void CloseProgress() override { inner_.CloseProgress(); }
    void BeginBusy() override { inner_.BeginBusy(); }
    void EndBusy() override { inner_.EndBusy(); }
    void PumpMessages() override { inner_.PumpMessages(); }
    bool EscapePressed() override { return inner_.EscapePressed(); }

    // Set when Message refuses a differing identity.
    bool identityRefused = false;
    // Set when AskText has no password to give.
    bool passwordMissing = false;

  private:
    common::IUserInteraction& inner_;
    std::ostream& err_;
    bool acceptIdMismatch_;
    // Empty means the password question is refused.
    std::optional<std::string> password_;
};

}  // namespace vantor::session
