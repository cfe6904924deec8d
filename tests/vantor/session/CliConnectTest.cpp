/*
 * Tests ConnectForCli, which connects an EcuSession from command-line options instead of asking
 * questions. The password and the acceptance of an identity mismatch come from the options, and
 * the link library comes from the option's path or else the DLLName setting. The call returns
 * kCliConnected, kCliConnectRefused or kCliNoLinkLibrary and writes its reasons to the given
 * stream. The parameterised cases run each answer against a minimal link whose ECU holds a known
 * password and identity; the path tests cover where the library comes from.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SessionTestSupport.h"
#include "vantor/session/CliConnect.h"

namespace vantor::session::testing {
namespace {

const std::string kMinimalLink = VANTOR_SESSION_MINIMAL_LINK;

// The minimal link holds the password "opensesame" and the identity "MIN-0001".
std::string MinimalConstants(const std::string& pattern) {
    // Builds constants.lua for the minimal link: a 16-byte password area at 0x20, and an ECU
    // identity made of the bytes from 0x30 up to the first zero, at most 16. The pattern is pasted
    // inside a Lua double-quoted string, so it must hold no quote or backslash.
    return R"(SetMemSize(0x10000)
PASSWORD = 1
PASSWORDOFFSET = 0x20
PASSWORDLENGTH = 16
function GetECUSoftwareID()
  local id = ""
  for i = 0, 15 do
    local b = GetByte(0x30 + i)
    if b == 0 then break end
    id = id .. string.char(b)
  end
  return id
end
function GetScriptsSoftwareID() return ")" +
           pattern + "\" end\n";
}

// One row per case; name also names the generated test.
struct SCliCase {
    const char* name;
    const char* pattern;
    bool acceptIdMismatch;
    std::optional<std::string> password;
    int exitCode;
    const char* errSays;  // a piece of the error output ("" for none)
};

// Makes gtest print a case by its name rather than its raw bytes.
void PrintTo(const SCliCase& c, std::ostream* os) { *os << c.name; }

class CliConnect : public SessionFixture, public ::testing::WithParamInterface<SCliCase> {};

TEST_P(CliConnect, AnswersTheQuestionsFromTheOptions) {
    const SCliCase& c = GetParam();
    UseConstants(MinimalConstants(c.pattern));
    SCliConnectOptions options;
    options.linkPath = kMinimalLink;
    options.acceptIdMismatch = c.acceptIdMismatch;
    options.password = c.password;
    std::ostringstream err;
    EXPECT_EQ(ConnectForCli(session, options, err), c.exitCode) << err.str();
    EXPECT_EQ(session.IsOnline(), c.exitCode == kCliConnected);
    // An empty errSays always passes, since find("") returns 0.
    EXPECT_NE(err.str().find(c.errSays), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("opensesame"), std::string::npos) << "the password is never written out";
    // The questions never reach the interactive seam.
    EXPECT_EQ(CountKind(common::EInteraction::AskText), 0);
    EXPECT_EQ(FindMessage("Scripts/ECU Version Verification"), nullptr);
}

// "MIN-*" fits the identity MIN-0001 and "OTHER-*" does not, so with it only the accept-mismatch
// case connects.
INSTANTIATE_TEST_SUITE_P(
    Options, CliConnect,
    ::testing::Values(
        SCliCase{"RightPassword", "MIN-*", false, "opensesame", kCliConnected, ""},
        SCliCase{"NoPassword", "MIN-*", false, std::nullopt, kCliConnectRefused,
                 "asks for a password (--password"},
        SCliCase{"WrongPassword", "MIN-*", false, "OpenSesame", kCliConnectRefused, "not connected"},
        SCliCase{"IdentityRefused", "OTHER-*", false, "opensesame", kCliConnectRefused,
                 "ECU ID is:    \"MIN-0001\"\r\nScript ID is: \"OTHER-*\""},
        SCliCase{"IdentityAccepted", "OTHER-*", true, "opensesame", kCliConnected, "--accept-id-mismatch"}),
    [](const ::testing::TestParamInfo<SCliCase>& info) { return std::string(info.param.name); });

class CliConnectPaths : public SessionFixture {};

TEST_F(CliConnectPaths, WrongPasswordShowsTheDeniedMessage) {
    UseConstants(MinimalConstants("MIN-*"));
    SCliConnectOptions options;
    options.linkPath = kMinimalLink;
    options.password = "wrong";
    std::ostringstream err;
    EXPECT_EQ(ConnectForCli(session, options, err), kCliConnectRefused);
    const common::SInteractionRecord* m = FindMessage("Access Denied");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Incorrect Password - ECU offline");
}

// With no link path and no DLLName setting, the call fails and points at --link FILE without
// opening a file dialog. Once DLLName is set it is used. A given path to a missing library fails
// by name and leaves the setting untouched.
TEST_F(CliConnectPaths, UsesDllNameWhenNoLinkIsGivenAndNeverAsksForOne) {
    UseConstants(MinimalConstants("MIN-*"));
    SCliConnectOptions options;
    options.password = "opensesame";
    std::ostringstream err;
    EXPECT_EQ(ConnectForCli(session, options, err), kCliNoLinkLibrary);
    EXPECT_NE(err.str().find("--link FILE"), std::string::npos);
    EXPECT_EQ(CountKind(common::EInteraction::OpenFile), 0);

    settings.WriteText(common::kVantorKey, "DLLName", kMinimalLink);
    EXPECT_EQ(ConnectForCli(session, options, err), kCliConnected) << err.str();

    session.Disconnect();
    options.linkPath = folder.Path().string() + "/missing.so";
    std::ostringstream err2;
    EXPECT_EQ(ConnectForCli(session, options, err2), kCliNoLinkLibrary);
    EXPECT_NE(err2.str().find("missing.so"), std::string::npos);
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "DLLName"), kMinimalLink)
        << "--link leaves the setting alone";
}

}  // namespace
}  // namespace vantor::session::testing
