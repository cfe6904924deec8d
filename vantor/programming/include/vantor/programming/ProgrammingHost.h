#pragma once
// What the programming commands need from the program around them: the session (connect and
// disconnect as the user's command does them) and the open pages (paused around a long
// operation). The main window and the command-line tool each provide one.
namespace vantor::programming {

class IProgrammingHost {
  public:
    virtual ~IProgrammingHost() = default;
    virtual bool IsOnline() const = 0;
    // The connect command; true when online afterwards.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void PausePages() = 0;
    virtual void ResumePages() = 0;
};

}  // namespace vantor::programming
