#pragma once
// What the calibration-transfer subcommands run on: the settings, the terminal's windows, the
// calibration program's memory access and ECU session, and the programming commands' host.
#include <iosfwd>

#include "ConsoleHost.h"
#include "EcuTransferCommand.h"
#include "TerminalInteraction.h"
#include "common/SettingsStore.h"
#include "vantor/ecu/Interface.h"
#include "vantor/programming/ProgrammingHost.h"
#include "vantor/session/CliConnect.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionHostWindow.h"
#include "vantor/session/SessionView.h"

namespace vantor::cli {

class CCliEcu final : public programming::IProgrammingHost {
  public:
    CCliEcu(const STransferOptions& options, std::ostream& err, std::istream& in, bool errIsTerminal);
    ~CCliEcu() override;

    // Binds the link library (--link or DLLName) without connecting; a session-connect exit code.
    int BindLink();
    // Connects as --online does; a session-connect exit code (the reason is on err).
    int ConnectOnline();

    ecu::CInterface& Interface() { return iface_; }
    session::CEcuSession& Session() { return session_; }

    // programming::IProgrammingHost
    bool IsOnline() const override { return session_.IsOnline(); }
    bool Connect() override { return ConnectOnline() == session::kCliConnected; }
    void Disconnect() override { session_.Disconnect(); }
    void PausePages() override {}
    void ResumePages() override {}

  private:
    const STransferOptions& options_;
    std::ostream& err_;
    common::CQtSettingsStore settings_;
    CTerminalInteraction ui_;
    CConsoleHost host_;
    session::CSessionHostWindow sessionHost_;
    ecu::CInterface iface_;
    session::CRecordingSessionView view_;
    session::CEcuSession session_;
    // Outlives the session: closing it still talks to the box.
    session::CComPortOverride port_;
};

int RunProgram(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream& err);
int RunSaveEcu(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream& err);
int RunCompareEcu(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vantor::cli
