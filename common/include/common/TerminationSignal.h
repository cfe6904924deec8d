#pragma once
// A logout or a service manager ends a program with SIGTERM. A signal handler may do almost nothing, so
// it only writes a byte into a pipe; the read end wakes the event loop, which then calls the program's own
// handler, where the program ends as its Exit command does (settings and stores written).
//
// One at a time per process: the signal has one disposition. Destroying the object restores the default.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace common {

class CTerminationSignal {
  public:
    explicit CTerminationSignal(std::function<void()> onTerminate);
    ~CTerminationSignal();
    CTerminationSignal(const CTerminationSignal&) = delete;
    CTerminationSignal& operator=(const CTerminationSignal&) = delete;

    // False when the pipe or the handler could not be set up (or another instance holds the signal).
    bool Installed() const { return installed_; }
    // How many times the handler has run.
    int Count() const { return count_; }

  private:
    void Drain();

    std::function<void()> onTerminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int readFd_ = -1;
    bool installed_ = false;
    int count_ = 0;
};

}  // namespace common
