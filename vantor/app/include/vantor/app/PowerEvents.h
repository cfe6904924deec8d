#pragma once
// What the program does when the computer sleeps and wakes: a connected ECU session is closed before
// sleep and opened again after it. A long operation (programming, a download) must not lose its link
// in the middle, so the disconnect waits until the operation ends. Headless: the system's signals
// arrive through the window, which carries out the returned action.
#include <functional>
#include <vector>

namespace vantor::app {

// Long operations mark themselves busy for their whole run; other modules hold a CBusyScope.
class CBusyState {
  public:
    void Enter() { ++depth_; }
    // The last Leave runs the idle callbacks (a disconnect that waited for the operation, the
    // operation's message window going).
    void Leave();
    bool IsBusy() const { return depth_ > 0; }
    void AddIdleCallback(std::function<void()> callback) { idle_.push_back(std::move(callback)); }

  private:
    int depth_ = 0;
    std::vector<std::function<void()>> idle_;
};

class CBusyScope {
  public:
    explicit CBusyScope(CBusyState& state) : state_(state) { state_.Enter(); }
    ~CBusyScope() { state_.Leave(); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

  private:
    CBusyState& state_;
};

enum class EPowerAction { None, Disconnect, Connect };

class CPowerState {
  public:
    // The system is about to sleep.
    EPowerAction Suspend(bool connected, bool busy);
    // The long operation that held a suspend back has ended.
    EPowerAction OperationEnded(bool connected);
    // The system woke (either resume notification; a second one does nothing).
    EPowerAction Resume(bool connected);

    bool DisconnectPending() const { return pending_; }

  private:
    bool wasConnected_ = false;
    bool pending_ = false;
};

}  // namespace vantor::app
