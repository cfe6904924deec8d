#pragma once
// Everything that asks or tells the user something goes through this seam, so that lower
// layers never raise windows themselves and tests can answer dialogs and check every text.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace common {

enum class EButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class EIcon { None, Information, Warning, Error, Question };
enum class EAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Which kind of interaction took place; tests assert on the record.
enum class EInteraction {
    Message,
    AskText,
    OpenFile,
    SaveFile,
    Folder,
    WaitShow,
    WaitHide,
    ProgressOpen,
    ProgressUpdate,
    ProgressClose,
    Status,
};

struct SInteractionRecord {
    EInteraction kind = EInteraction::Message;
    std::string text;     // message text, prompt, status text
    std::string caption;  // caption or dialog title
    EButtons buttons = EButtons::Ok;
    EIcon icon = EIcon::None;
    std::string detail;      // start folder, filter, ...
    std::int64_t value = 0;  // progress position or maximum
};

class IUserInteraction {
  public:
    virtual ~IUserInteraction() = default;

    // A modal message box (top-most, brought to the foreground).
    virtual EAnswer Message(const std::string& text, const std::string& caption,
                            EButtons buttons = EButtons::Ok, EIcon icon = EIcon::None) = 0;
    // A one-line text question; nullopt when cancelled. masked hides what is typed (passwords).
    virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial = {}, bool masked = false) = 0;
    // filter in Qt's form, e.g. "Calibration files (*.cal);;All files (*)". Empty result = cancelled.
    virtual std::string OpenFile(const std::string& title, const std::string& startDir,
                                 const std::string& filter) = 0;
    virtual std::string SaveFile(const std::string& title, const std::string& startPath,
                                 const std::string& filter) = 0;
    virtual std::string ChooseFolder(const std::string& title, const std::string& startDir) = 0;

    // The small "please wait" window of a long operation.
    virtual void ShowWait(const std::string& title, const std::string& text) = 0;
    virtual void HideWait() = 0;

    // A progress window; only one at a time.
    virtual void OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) = 0;
    virtual void UpdateProgress(std::int64_t position, const std::string& text = {}) = 0;
    virtual void CloseProgress() = 0;

    virtual void BeginBusy() = 0;  // busy cursor, nested
    virtual void EndBusy() = 0;
    // Lets pending window events run during a long operation.
    virtual void PumpMessages() = 0;
    // True when the user pressed Escape since the last call (cancels long operations).
    virtual bool EscapePressed() = 0;
};

// Keeps the busy cursor for the life of a scope.
class CBusyCursor {
  public:
    explicit CBusyCursor(IUserInteraction& ui) : ui_(ui) { ui_.BeginBusy(); }
    ~CBusyCursor() { ui_.EndBusy(); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

  private:
    IUserInteraction& ui_;
};

// For tests and headless tools: answers come from queues (or a default), and every
// interaction is recorded in order.
class CScriptedInteraction final : public IUserInteraction {
  public:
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
    void BeginBusy() override { ++busyDepth; }
    void EndBusy() override {
        if (busyDepth > 0) --busyDepth;
    }
    void PumpMessages() override { ++pumpCount; }
    bool EscapePressed() override;

    // Answers, consumed in order. When a queue is empty: messages answer defaultAnswer
    // (or the first button's answer when unset), dialogs answer "cancelled".
    std::deque<EAnswer> answers;
    std::deque<std::optional<std::string>> texts;
    std::deque<std::string> files;    // OpenFile and SaveFile
    std::deque<std::string> folders;  // ChooseFolder
    std::optional<EAnswer> defaultAnswer;
    int escapeAfterPolls = -1;  // EscapePressed answers true once this many polls have passed; -1 never

    std::vector<SInteractionRecord> records;
    int busyDepth = 0;
    int pumpCount = 0;
    bool waitVisible = false;
    bool progressOpen = false;

    // Texts of all Message records, in order.
    std::vector<std::string> MessageTexts() const;
    // The last record of a kind, or nullptr.
    const SInteractionRecord* Last(EInteraction kind) const;

  private:
    int escapePolls_ = 0;
};

// Writes messages to standard error and answers with the default button; for command-line tools.
class CConsoleInteraction final : public IUserInteraction {
  public:
    EAnswer Message(const std::string& text, const std::string& caption, EButtons buttons,
                    EIcon icon) override;
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&,
                                       bool) override {
        return std::nullopt;
    }
    std::string OpenFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string SaveFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    void ShowWait(const std::string&, const std::string&) override {}
    void HideWait() override {}
    void OpenProgress(const std::string&, const std::string&, std::int64_t) override {}
    void UpdateProgress(std::int64_t, const std::string&) override {}
    void CloseProgress() override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void PumpMessages() override {}
    bool EscapePressed() override { return false; }
    // Answer given to questions (Yes/No, OK/Cancel...); default is the first button's.
    std::optional<EAnswer> answer;
};

// The answer a message box gives when its first (default) button is taken.
EAnswer FirstButtonAnswer(EButtons buttons);

}  // namespace common
