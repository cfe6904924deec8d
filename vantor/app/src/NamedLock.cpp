/*
 * Holds a lock file at folder/name so that only one process at a time owns the named lock. Lock
 * and TryLock return true at once when this object already holds it. TryLock also records whether
 * a failure came from another holder. RuntimeFolder gives a default folder for the file.
 */
#include "vantor/app/NamedLock.h"

#include <QLockFile>
#include <QStandardPaths>

namespace vantor::app {

CNamedLock::CNamedLock(const std::string& name, const std::filesystem::path& folder)
    : path_(folder / name), lock_(std::make_unique<QLockFile>(QString::fromStdString(path_.string()))) {
    // Never treat a live holder's lock as stale because it is old: only a dead holder frees it.
    lock_->setStaleLockTime(0);
}

CNamedLock::~CNamedLock() = default;

std::filesystem::path CNamedLock::RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temp folder where the platform reports no runtime location.
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return std::filesystem::path(dir.toStdString());
}

bool CNamedLock::TryLock(int timeoutMs) {
    // Already held here: the file is not touched again.
    if (lock_->isLocked()) return true;
    // A negative timeout becomes a single attempt, because QLockFile treats a negative timeout as
    // waiting forever.
    const bool ok = lock_->tryLock(timeoutMs < 0 ? 0 : timeoutMs);
    // Set only when another holder has the lock, not when the file could not be created or
    // written.
    heldElsewhere_ = !ok && lock_->error() == QLockFile::LockFailedError;
    return ok;
}

bool CNamedLock::Lock() {
    if (lock_->isLocked()) return true;
    return lock_->lock();
}

void CNamedLock::Unlock() {
    if (lock_->isLocked()) lock_->unlock();
}

bool CNamedLock::IsLocked() const { return lock_->isLocked(); }

}  // namespace vantor::app
