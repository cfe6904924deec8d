/*
 * Implements two user-interaction back ends: a scripted one that logs every request as an
 * SInteractionRecord in call order and replies from queues filled beforehand (answers, texts,
 * files, folders), and a console one that prints messages to stderr and answers without input.
 * Each scripted call appends its record before taking a reply, so MessageTexts and Last see every
 * request, answered or not.
 */
#include "common/UserInteraction.h"

#include <cstdio>

namespace common {

// Returns the answer of the leftmost button in the set, e.g. YesNoCancel gives Yes; both Message
// implementations fall back to it.
EAnswer FirstButtonAnswer(EButtons buttons) {
    switch (buttons) {
        case EButtons::Ok:
        case EButtons::OkCancel:
            return EAnswer::Ok;
        case EButtons::YesNo:
        case EButtons::YesNoCancel:
            return EAnswer::Yes;
        case EButtons::RetryCancel:
            return EAnswer::Retry;
        case EButtons::AbortRetryIgnore:
            return EAnswer::Abort;
    }
    // Reached only for a value outside the listed enumerators.
    return EAnswer::Ok;
}

EAnswer CScriptedInteraction::Message(const std::string& text, const std::string& caption, EButtons buttons,
                                      EIcon icon) {
    SInteractionRecord r;
    r.kind = EInteraction::Message;
    r.text = text;
    r.caption = caption;
    r.buttons = buttons;
    r.icon = icon;
    records.push_back(r);
    // Queued answers are spent one per call in order, whatever buttons this message shows.
    if (!answers.empty()) {
        EAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With nothing queued, defaultAnswer wins over the first-button rule; e.g. RetryCancel with no
    // default returns Retry.
    return defaultAnswer.value_or(FirstButtonAnswer(buttons));
}

std::optional<std::string> CScriptedInteraction::AskText(const std::string& caption,
                                                         const std::string& prompt,
                                                         const std::string& initial, bool masked) {
    SInteractionRecord r;
    r.kind = EInteraction::AskText;
    r.text = prompt;
    r.caption = caption;
    // For a masked prompt the record keeps the marker "masked" in place of the initial text.
    r.detail = masked ? std::string("masked") : initial;
    records.push_back(r);
    // An empty texts queue reads as a cancelled prompt (nullopt), while the file and folder queues
    // yield an empty string instead.
    if (texts.empty()) return std::nullopt;
    auto t = texts.front();
    texts.pop_front();
    return t;
}

namespace {
// Once the queue runs out, every further call gets an empty string.
std::string TakeFront(std::deque<std::string>& q) {
    if (q.empty()) return {};
    std::string s = q.front();
    q.pop_front();
    return s;
}
}  // namespace

std::string CScriptedInteraction::OpenFile(const std::string& title, const std::string& startDir,
                                           const std::string& filter) {
    // The last field holds a count, zero here; the title goes in caption, the filter in text and
    // the start directory in detail.
    records.push_back({EInteraction::OpenFile, filter, title, EButtons::Ok, EIcon::None, startDir, 0});
    return TakeFront(files);
}

std::string CScriptedInteraction::SaveFile(const std::string& title, const std::string& startPath,
                                           const std::string& filter) {
    // Shares the files queue with OpenFile, so replies are consumed in the order the two are
    // called.
    records.push_back({EInteraction::SaveFile, filter, title, EButtons::Ok, EIcon::None, startPath, 0});
    return TakeFront(files);
}

std::string CScriptedInteraction::ChooseFolder(const std::string& title, const std::string& startDir) {
    records.push_back({EInteraction::Folder, {}, title, EButtons::Ok, EIcon::None, startDir, 0});
    return TakeFront(folders);
}

void CScriptedInteraction::ShowWait(const std::string& title, const std::string& text) {
    records.push_back({EInteraction::WaitShow, text, title, EButtons::Ok, EIcon::None, {}, 0});
    waitVisible = true;
}

void CScriptedInteraction::HideWait() {
    records.push_back({EInteraction::WaitHide, {}, {}, EButtons::Ok, EIcon::None, {}, 0});
    waitVisible = false;
}

void CScriptedInteraction::OpenProgress(const std::string& title, const std::string& text,
                                        std::int64_t maximum) {
    // The count field carries the maximum here and the position in UpdateProgress.
    records.push_back({EInteraction::ProgressOpen, text, title, EButtons::Ok, EIcon::None, {}, maximum});
    progressOpen = true;
}

void CScriptedInteraction::UpdateProgress(std::int64_t position, const std::string& text) {
    records.push_back({EInteraction::ProgressUpdate, text, {}, EButtons::Ok, EIcon::None, {}, position});
}

void CScriptedInteraction::CloseProgress() {
    records.push_back({EInteraction::ProgressClose, {}, {}, EButtons::Ok, EIcon::None, {}, 0});
    progressOpen = false;
}

bool CScriptedInteraction::EscapePressed() {
    // A negative threshold disables escape; otherwise the first escapeAfterPolls polls return
    // false and each later one true, e.g. 2 gives false, false, true.
    if (escapeAfterPolls < 0) return false;
    return ++escapePolls_ > escapeAfterPolls;
}

std::vector<std::string> CScriptedInteraction::MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.kind == EInteraction::Message) out.push_back(r.text);
    return out;
}

const SInteractionRecord* CScriptedInteraction::Last(EInteraction kind) const {
    // Walks from the newest record, so the latest of that kind is returned.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

EAnswer CConsoleInteraction::Message(const std::string& text, const std::string& caption, EButtons buttons,
                                     EIcon) {
    // Prints caption and text only; the icon is ignored and nothing is read back.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return answer.value_or(FirstButtonAnswer(buttons));
}

}  // namespace common
