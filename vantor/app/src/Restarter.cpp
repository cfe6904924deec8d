/*
 * Starts a new detached copy of the program with the restart switch. A named lock in the given
 * folder lets only one copy restart at a time.
 */
#include "vantor/app/Restarter.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantor::app {

CRestarter::Launcher CRestarter::DetachedLauncher() {
    return [](const std::string& program, const std::vector<std::string>& args) {
        QStringList list;
        for (const auto& a : args) list << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
}

CRestarter::CRestarter(std::filesystem::path lockFolder, Launcher launcher)
    : lockFolder_(std::move(lockFolder)), launcher_(std::move(launcher)) {}

CRestarter::~CRestarter() = default;

ERestartResult CRestarter::Restart(const std::string& program) {
    if (!lock_) lock_ = std::make_unique<CNamedLock>(kRestartLockName, lockFolder_);
    // After a successful start the lock stays held by lock_ until this object is destroyed.
    if (!lock_->TryLock(0)) {
        // Another copy is restarting: wait until it has gone, then leave the starting to it.
        if (lock_->HeldElsewhere() && lock_->Lock()) lock_->Unlock();
        return ERestartResult::AnotherRestarting;
    }
    // A missing launcher counts as a failed start; the lock is released so a later attempt can
    // take it.
    if (!launcher_ || !launcher_(program, {kRestartSwitch})) {
        lock_->Unlock();
        return ERestartResult::StartFailed;
    }
    return ERestartResult::Started;
}

}  // namespace vantor::app
