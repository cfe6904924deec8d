#pragma once
// Connecting from the command line: the link library comes from --link or DLLName (never a
// dialog), and the two questions of connecting are answered from the options.
#include <iosfwd>
#include <optional>
#include <string>

#include "vantor/session/EcuSession.h"

namespace vantor::session {

struct SCliConnectOptions {
    std::string linkPath;                 // --link FILE; empty: the DLLName setting
    std::optional<std::string> password;  // --password TEXT; without it a password-protected ECU is refused
    bool acceptIdMismatch = false;        // --accept-id-mismatch; without it a differing identity is refused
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
