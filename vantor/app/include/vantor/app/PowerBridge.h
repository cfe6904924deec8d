#pragma once
// Sleep and wake of the computer: logind's PrepareForSleep signal on the system bus. Before sleep a
// connected ECU session is closed (after the long operation in progress, if any); after waking it is
// opened again. Without a system bus (containers, tests) nothing is listened to.
#include <QObject>

#include "vantor/app/PowerEvents.h"

namespace vantor::app {

class CMainFrame;
class CSessionBridge;

class CPowerBridge : public QObject {
    Q_OBJECT
  public:
    CPowerBridge(CMainFrame& frame, CBusyState& busy, QObject* parent = nullptr);
    // Whether the system bus was there and the signal is listened to.
    bool Listening() const { return listening_; }

  public slots:
    // logind's signal: true before sleep, false after waking.
    void OnPrepareForSleep(bool sleeping);

  private:
    void Carry(EPowerAction action);

    CMainFrame& frame_;
    CBusyState& busy_;
    CPowerState state_;
    bool listening_ = false;
};

}  // namespace vantor::app
