#include "common/TerminationSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace common {

namespace {

// The write end the handler uses; -1 while no instance is installed. A signal handler can reach nothing but
// such a process-wide value.
std::atomic<int> gWriteFd{-1};

extern "C" void OnTerminateSignal(int) {
    const int saved = errno;
    const int fd = gWriteFd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost by dropping this byte.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

CTerminationSignal::CTerminationSignal(std::function<void()> onTerminate)
    : onTerminate_(std::move(onTerminate)) {
    if (gWriteFd.load() >= 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    gWriteFd.store(fds[1]);

    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ::close(gWriteFd.exchange(-1));
        ::close(readFd_);
        readFd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
    installed_ = true;
}

CTerminationSignal::~CTerminationSignal() {
    if (!installed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    notifier_.reset();
    ::close(gWriteFd.exchange(-1));
    ::close(readFd_);
}

void CTerminationSignal::Drain() {
    char buffer[64];
    bool any = false;
    while (::read(readFd_, buffer, sizeof buffer) > 0) any = true;
    if (!any) return;
    ++count_;
    if (onTerminate_) onTerminate_();
}

}  // namespace common
