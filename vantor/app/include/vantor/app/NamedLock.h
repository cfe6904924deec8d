#pragma once
// A named lock shared by the copies of the program of one user: a lock file in the runtime folder.
// A lock left behind by a process that died is taken over.
#include <filesystem>
#include <memory>
#include <string>

class QLockFile;

namespace vantor::app {

inline constexpr const char* kStartupLockName = "MyApp_Mutex";
inline constexpr const char* kRestartLockName = "YOUR_RESTART-MUTEX_NAME";
inline constexpr int kStartupLockWaitMs = 1000;

class CNamedLock {
  public:
    CNamedLock(const std::string& name, const std::filesystem::path& folder);
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // $XDG_RUNTIME_DIR (Qt's runtime location, which falls back to a private folder).
    static std::filesystem::path RuntimeFolder();

    // Waits at most timeoutMs (0: no wait) to own the lock.
    bool TryLock(int timeoutMs);
    // Waits without a time limit.
    bool Lock();
    void Unlock();
    bool IsLocked() const;
    // True when the last TryLock failed because another live process holds the lock (not a file error).
    bool HeldElsewhere() const { return heldElsewhere_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::unique_ptr<QLockFile> lock_;
    bool heldElsewhere_ = false;
};

}  // namespace vantor::app
