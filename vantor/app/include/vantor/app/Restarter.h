#pragma once
// Starts a fresh copy of the program and tells the caller to end this one (exit code 1). The restart
// lock is held until this object is destroyed, that is until the process ends, so a second restart
// requested meanwhile waits for this one instead of starting another copy.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vantor/app/NamedLock.h"

namespace vantor::app {

inline constexpr const char* kRestartSwitch = "--Restart";
inline constexpr int kRestartExitCode = 1;

enum class ERestartResult {
    Started,            // the new copy is running; end this process with kRestartExitCode
    AnotherRestarting,  // another copy held the restart lock; waited for it and started nothing
    StartFailed,        // the new copy could not be started
};

class CRestarter {
  public:
    using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

    // QProcess::startDetached with default attributes.
    static Launcher DetachedLauncher();

    explicit CRestarter(std::filesystem::path lockFolder, Launcher launcher = DetachedLauncher());
    ~CRestarter();

    ERestartResult Restart(const std::string& program);

  private:
    std::filesystem::path lockFolder_;
    Launcher launcher_;
    std::unique_ptr<CNamedLock> lock_;
};

}  // namespace vantor::app
