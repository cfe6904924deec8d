// Replaces the C library's umask() for the code linked into this test program (the suite's libraries are
// static), so a test can see whether a writer touched the umask.
#include "UmaskProbe.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<int> g_calls{0};
}

extern "C" mode_t umask(mode_t mask) noexcept {
    g_calls.fetch_add(1);
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace umaskprobe {
void ResetCalls() { g_calls.store(0); }
int Calls() { return g_calls.load(); }
}  // namespace umaskprobe
