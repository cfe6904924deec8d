#pragma once
// Connecting from the command line: the link library comes from --link or DLLName (never a
// dialog), and the two questions of connecting are answered from the options.
#include <iosfwd>
#include <optional>
#include <string>

#include "common/SettingsStore.h"
#include "vantor/session/EcuSession.h"

namespace vantor::session {

struct SCliConnectOptions {
    std::string linkPath;                 // --link FILE; empty: the DLLName setting
    std::optional<std::string> password;  // --password TEXT; without it a password-protected ECU is refused
    bool acceptIdMismatch = false;        // --accept-id-mismatch; without it a differing identity is refused
    std::string port;                     // --port PATH; empty: the COMPort setting
};

// Makes the link library use port instead of the COMPort setting while the object lives (the
// library reads the port from the settings at every open), and puts the setting back afterwards,
// also when the library's search for the box has rewritten it meanwhile. An empty port changes
// nothing. Runs that override the port at the same moment share one settings store, so two of
// them on one machine must not overlap.
class CComPortOverride {
  public:
    CComPortOverride(common::ISettingsStore& settings, std::string port);
    ~CComPortOverride();
    CComPortOverride(const CComPortOverride&) = delete;
    CComPortOverride& operator=(const CComPortOverride&) = delete;

  private:
    common::ISettingsStore& settings_;
    bool active_ = false;
    bool hadValue_ = false;
    std::string previous_;
};

// Exit codes of the connect step.
inline constexpr int kCliConnected = 0;
inline constexpr int kCliNoLinkLibrary = 4;
inline constexpr int kCliConnectRefused = 5;

// Binds the link library and connects. Progress and refusals are written to err (the
// password never is). Returns kCliConnected when the session is online.
int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options, std::ostream& err);
// The same, writing to standard error.
int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options);

}  // namespace vantor::session
