/*
 * Routes every interaction call to one of three targets, chosen again on each call by Target. A
 * test override wins when it is set. Qt dialogs are used when the call runs on a QApplication's
 * GUI thread, and a console interaction otherwise. The Qt interaction is made lazily on first
 * GUI-thread use and dropped once no application exists, while the console one lives as long as
 * this object. ShowWait also echoes its text to standard error when the console is the target.
 */
#include "HostInteraction.h"

#include <QApplication>
#include <QThread>
#include <cstdio>

#include "common/QtUserInteraction.h"

namespace ecutalk {

CHostInteraction::CHostInteraction() : console_(std::make_unique<common::CConsoleInteraction>()) {
    // Without a window nobody can answer: a question (deleting the box's log files) takes No.
    console_->answer = common::EAnswer::No;
}

CHostInteraction::~CHostInteraction() = default;

common::IUserInteraction& CHostInteraction::Target() {
    // The override is checked before the thread test, so a scripted interaction replaces Qt
    // windows even on the GUI thread.
    if (override_ != nullptr) return *override_;
    // Widgets only exist in a GUI program, and only on its GUI thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A call from a worker thread of a GUI program falls through to the console, since widgets
    // cannot be made there.
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        if (!qt_) qt_ = std::make_unique<common::CQtUserInteraction>();
        return *qt_;
    }
    // While an application still exists, a worker-thread call keeps qt_ alive for the GUI thread's
    // next call.
    if (app == nullptr) qt_.reset();  // its windows went with the application
    return *console_;
}

// Compares addresses, so this is true only when Target picked the Qt instance. Calling it on the
// GUI thread may create that instance.
bool CHostInteraction::UsesQtWindows() { return override_ == nullptr && &Target() == qt_.get(); }

common::EAnswer CHostInteraction::Message(const std::string& text, const std::string& caption,
                                          common::EButtons buttons, common::EIcon icon) {
    return Target().Message(text, caption, buttons, icon);
}

std::optional<std::string> CHostInteraction::AskText(const std::string& caption, const std::string& prompt,
                                                     const std::string& initial, bool masked) {
    return Target().AskText(caption, prompt, initial, masked);
}

std::string CHostInteraction::OpenFile(const std::string& title, const std::string& startDir,
                                       const std::string& filter) {
    return Target().OpenFile(title, startDir, filter);
}

std::string CHostInteraction::SaveFile(const std::string& title, const std::string& startPath,
                                       const std::string& filter) {
    return Target().SaveFile(title, startPath, filter);
}

std::string CHostInteraction::ChooseFolder(const std::string& title, const std::string& startDir) {
    return Target().ChooseFolder(title, startDir);
}

void CHostInteraction::ShowWait(const std::string& title, const std::string& text) {
    common::IUserInteraction& target = Target();
    // A console host has no window to show; it still learns what the library is doing.
    if (&target == console_.get() && !text.empty())
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    // After the echo, the console target's own ShowWait still runs.
    target.ShowWait(title, text);
}

void CHostInteraction::HideWait() { Target().HideWait(); }

void CHostInteraction::OpenProgress(const std::string& title, const std::string& text, std::int64_t maximum) {
    Target().OpenProgress(title, text, maximum);
}

void CHostInteraction::UpdateProgress(std::int64_t position, const std::string& text) {
    Target().UpdateProgress(position, text);
}

void CHostInteraction::CloseProgress() { Target().CloseProgress(); }
void CHostInteraction::BeginBusy() { Target().BeginBusy(); }
void CHostInteraction::EndBusy() { Target().EndBusy(); }
void CHostInteraction::PumpMessages() { Target().PumpMessages(); }
bool CHostInteraction::EscapePressed() { return Target().EscapePressed(); }

}  // namespace ecutalk
