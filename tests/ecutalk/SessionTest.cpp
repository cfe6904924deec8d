// Link sessions: start, the search for the box, the CAN bit-rate search, stop and reconnect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LinkFixture.h"

namespace ecutalk::test {
namespace {

using common::EInteraction;
using ::testing::ElementsAre;

// Each WaitShow record becomes "caption|text", in the order the records were made, so a test can
// compare the whole sequence of wait-dialog texts at once.
std::vector<std::string> WaitTexts(const common::CScriptedInteraction& ui) {
    std::vector<std::string> out;
    for (const auto& r : ui.records)
        if (r.kind == EInteraction::WaitShow) out.push_back(r.caption + "|" + r.text);
    return out;
}

// echo makes the simulated box echo the query before its identity, as the comment on the
// unlisted-port test describes.
ecusim::SBoxConfig WithIdentity(const std::string& identity, bool echo = false) {
    ecusim::SBoxConfig c = BlankBoxConfig();
    c.identity = identity;
    c.echoIdentity = echo;
    return c;
}

class SessionTest : public LinkFixture {};

// Flag 0 runs the full start: go, identity query, then the ECU test command. A working box and ECU
// produce no dialogs at all.
TEST_F(SessionTest, StartOnTheStoredPortChecksBoxAndEcu) {
    ASSERT_TRUE(protocol.Start(0));
    EXPECT_THAT(Sent(), ElementsAre("G", "q", "s005200000000"));
    EXPECT_TRUE(ui.records.empty());
    EXPECT_TRUE(link.IsOpen());
}

// A nonzero flag stops after the identity query, so the ECU test command is never sent.
TEST_F(SessionTest, StartWithFlagSkipsTheEcuTest) {
    ASSERT_TRUE(protocol.Start(1));
    EXPECT_THAT(Sent(), ElementsAre("G", "q"));
}

// The stored port "ttyGONE" was never added, so opening it fails and the search runs over the
// listed ports in order. "ttyMISSING" is listed but absent, and "ttySILENT" has no box behind it.
TEST_F(SessionTest, SearchSkipsSilentAndForeignPortsAndStoresTheBoxPort) {
    ecusim::CBox foreign(WithIdentity("NOT A BOX"));
    transport.AddPort("ttySILENT", nullptr);
    transport.AddPort("ttyFOREIGN", &foreign);
    transport.SetListed({"ttySILENT", "ttyFOREIGN", "ttyMISSING", kBoxPort});
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");

    ASSERT_TRUE(protocol.Start(1));
    EXPECT_EQ(settings.ReadText(common::kVantorKey, kComPortValue), kBoxPort);
    // The first entry has an empty text and shows the caption before any port is tried. One
    // "Testing" entry follows per listed port, then the found message.
    EXPECT_THAT(WaitTexts(ui), ElementsAre("Searching For CAN Interface|",
                                           "Searching For CAN Interface|Please Wait, Testing ttySILENT",
                                           "Searching For CAN Interface|Please Wait, Testing ttyFOREIGN",
                                           "Searching For CAN Interface|Please Wait, Testing ttyMISSING",
                                           "Searching For CAN Interface|Please Wait, Testing ttyBOX",
                                           "Searching For CAN Interface|CAN Interface found on ttyBOX"));
    ASSERT_NE(ui.Last(EInteraction::WaitHide), nullptr);
    EXPECT_FALSE(ui.waitVisible);
    EXPECT_TRUE(ui.MessageTexts().empty());
    // The box was tested with go, identity; then the session went on with go, identity.
    EXPECT_THAT(Sent(), ElementsAre("G", "q", "G", "q"));
    // The foreign box received the same probe, but its identity did not match, so the search moved
    // on.
    EXPECT_THAT(transport.Lines("ttyFOREIGN"), ElementsAre("G", "q"));
}

// The extra-ports value is split on ';', each part is trimmed, and empty parts are dropped. "
// ttyNONE ; ttyBOX;;" gives exactly ttyNONE and ttyBOX.
TEST_F(SessionTest, SearchTriesExtraPortNamesFromTheSettings) {
    transport.SetListed({});
    settings.WriteText(common::kVantorKey, kComPortValue, "");
    settings.WriteText(common::kVantorKey, kExtraComPortsValue, " ttyNONE ; ttyBOX;;");
    EXPECT_THAT(link.CandidatePorts(), ElementsAre("ttyNONE", "ttyBOX"));
    ASSERT_TRUE(protocol.Start(1));
    EXPECT_EQ(settings.ReadText(common::kVantorKey, kComPortValue), kBoxPort);
}

TEST_F(SessionTest, SearchAcceptsABoxThatEchoesTheQuery) {
    ecusim::CBox echo(WithIdentity(std::string(ecusim::kDefaultIdentity), true));
    transport.AddPort("ttyECHO", &echo);
    transport.SetListed({"ttyECHO"});
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");
    EXPECT_TRUE(link.Discover(ui));
    EXPECT_EQ(settings.ReadText(common::kVantorKey, kComPortValue), "ttyECHO");
}

// A box may echo "q" before its identity. On a port the machine does not list (a pseudo-terminal)
// no search can find the box again, so the identity check itself must look past the echo.
TEST_F(SessionTest, StartAcceptsABoxThatEchoesTheQueryOnAnUnlistedPort) {
    ecusim::CBox echo(WithIdentity(std::string(ecusim::kDefaultIdentity), true));
    // The port is not in the listed set, so only the stored setting leads to it.
    transport.AddPort("ttyECHO", &echo, false);
    transport.SetListed({});
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyECHO");
    ASSERT_TRUE(protocol.Start(0));
    EXPECT_THAT(transport.Lines("ttyECHO"), ElementsAre("G", "q", "s005200000000"));
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_TRUE(link.IsOpen());
}

// The same port name is reused for each length, and Close between rounds makes the next Discover
// open the port afresh.
TEST_F(SessionTest, IdentityLinesOf22And32CharactersAreAccepted) {
    for (const std::size_t length : {22u, 32u}) {
        ecusim::CBox other(WithIdentity(std::string(length, 'V')));
        transport.AddPort("ttyOTHER", &other);
        transport.SetListed({"ttyOTHER"});
        settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");
        EXPECT_TRUE(link.Discover(ui)) << length;
        link.Close();
    }
}

// With no box anywhere, Start fails with a single ERROR message "CAN interface not found!", leaves
// the link closed and hides the wait dialog.
TEST_F(SessionTest, StartWithoutABoxAnywhereSaysSo) {
    transport.SetListed({"ttySILENT"});
    transport.AddPort("ttySILENT", nullptr);
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");
    EXPECT_FALSE(protocol.Start(0));
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.records.back().text, "CAN interface not found!");
    EXPECT_EQ(ui.records.back().caption, "ERROR");
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(ui.waitVisible);
}

// The ECU answers only at code 1. The first ECU test fails, the rate search tries code 2 (shown as
// 250kb/s) and fails, then tries code 1 (500kb/s) and succeeds. Each try on the wire is G, cN, S,
// G, then the test command.
TEST_F(SessionTest, StartFindsTheEcuCanBitRate) {
    ecusim::SBoxConfig config = BlankBoxConfig();
    config.ecuCanBitRateCode = 1;
    ecusim::CBox box500(config);
    transport.AddPort("ttyB", &box500);
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyB");

    ASSERT_TRUE(protocol.Start(0));
    EXPECT_EQ(box500.CanBitRateCode(), 1);
    EXPECT_THAT(WaitTexts(ui),
                ElementsAre("Trying CAN Baud Rates|", "Trying CAN Baud Rates|Please Wait, Testing 250kb/s",
                            "Trying CAN Baud Rates|Please Wait, Testing 500kb/s"));
    EXPECT_FALSE(ui.waitVisible);
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_THAT(transport.Lines("ttyB"), ElementsAre("G", "q", "s005200000000", "G", "c2", "S", "G",
                                                     "s005200000000", "G", "c1", "S", "G", "s005200000000"));
}

// Code 7 matches none of the rates tried, so there are four wait texts: the caption alone, then
// three rates ending with 1Mb/s. Elapsed time on the fixture's clock must stay below 3 × (1000 +
// 1000) + 2000 = 8000 ms.
TEST_F(SessionTest, StartGivesUpWhenTheEcuAnswersAtNoRate) {
    ecusim::SBoxConfig config = BlankBoxConfig();
    config.ecuCanBitRateCode = 7;
    ecusim::CBox mute(config);
    transport.AddPort("ttyM", &mute);
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyM");

    EXPECT_FALSE(protocol.Start(0));
    EXPECT_EQ(WaitTexts(ui).size(), 4u);
    EXPECT_EQ(WaitTexts(ui).back(), "Trying CAN Baud Rates|Please Wait, Testing 1Mb/s");
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("No Response from ECU, Check Connections"));
    EXPECT_LT(clock.ElapsedMs(), 3 * (1000 + 1000) + 2000);
}

// Stop sends a single S and closes the port. A second Stop, with the stored port now gone, fails
// because the port cannot be opened.
TEST_F(SessionTest, StopSendsStopAndClosesThePort) {
    ASSERT_TRUE(protocol.Start(1));
    transport.wire.clear();
    EXPECT_TRUE(protocol.Stop());
    EXPECT_THAT(Sent(), ElementsAre("S"));
    EXPECT_FALSE(link.IsOpen());
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");
    EXPECT_FALSE(protocol.Stop());
}

// The wire must show exactly: one 0x18 byte, 995 zero bytes, then "S\r" and "G\r". Afterwards the
// port is open again and the box is relaying.
TEST_F(SessionTest, ReconnectResetsTheBoxParserAndRestartsRelaying) {
    ASSERT_TRUE(protocol.Start(1));
    transport.wire.clear();
    ASSERT_TRUE(protocol.Reconnect());
    std::string expected(1, '\x18');
    expected += std::string(995, '\0');
    expected += "S\rG\r";
    EXPECT_EQ(transport.wire[kBoxPort], expected);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(box.Relaying());
}

// CheckConnected opens the stored port and sends only G. Once the link is closed, the port is gone
// and nothing is listed, it fails and shows the not-found message once.
TEST_F(SessionTest, CheckConnectedOpensAndSendsGo) {
    EXPECT_TRUE(protocol.CheckConnected());
    EXPECT_THAT(Sent(), ElementsAre("G"));
    link.Close();
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyGONE");
    transport.SetListed({});
    EXPECT_FALSE(protocol.CheckConnected());
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("CAN interface not found!"));
}

// The link is already open on a port with no box. TestComms must fall back to a search, find
// ttyBOX and store it as the port.
TEST_F(SessionTest, TestCommsSearchesWhenTheOpenPortIsNotTheBox) {
    transport.AddPort("ttySILENT", nullptr);
    transport.SetListed({"ttySILENT", kBoxPort});
    settings.WriteText(common::kVantorKey, kComPortValue, "ttySILENT");
    ASSERT_TRUE(link.Open());
    EXPECT_TRUE(protocol.TestComms());
    EXPECT_EQ(settings.ReadText(common::kVantorKey, kComPortValue), kBoxPort);
    EXPECT_TRUE(protocol.TestConnection());
}

// GetCANBaud and SetCANBaud each show the not-found message once when no box answers, and the link
// stays closed.
TEST_F(SessionTest, CanBitRateQueryWithoutAnAnsweringBoxFails) {
    transport.AddPort("ttySILENT", nullptr);
    transport.SetListed({"ttySILENT"});
    settings.WriteText(common::kVantorKey, kComPortValue, "ttySILENT");
    char buffer[6] = {};
    EXPECT_FALSE(protocol.GetCANBaud(buffer));
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("CAN interface not found!"));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(protocol.SetCANBaud(0));
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("CAN interface not found!", "CAN interface not found!"));
}

// setting is the stored baud text and rate is the bit rate the transport must be opened with.
struct SBaudCase {
    const char* setting;
    std::uint32_t rate;
};

class BitRateSettingTest : public LinkFixture, public ::testing::WithParamInterface<SBaudCase> {};

TEST_P(BitRateSettingTest, OpensAtTheMappedRate) {
    settings.WriteText(common::kVantorKey, kComBaudValue, GetParam().setting);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(transport.lastBitRate, GetParam().rate);
}

// Only the exact texts 9600 to 115200 map to their own rate. Empty text, 230400, a leading space
// and non-numeric text all fall back to 234000.
INSTANTIATE_TEST_SUITE_P(Rates, BitRateSettingTest,
                         ::testing::Values(SBaudCase{"9600", 9600}, SBaudCase{"19200", 19200},
                                           SBaudCase{"38400", 38400}, SBaudCase{"57600", 57600},
                                           SBaudCase{"115200", 115200}, SBaudCase{"", 234000},
                                           SBaudCase{"230400", 234000}, SBaudCase{"234000", 234000},
                                           SBaudCase{" 9600", 234000}, SBaudCase{"fast", 234000}));

// A second Open on an open link fails with kErrorAlreadyInitialised and never reaches the
// transport, so the transport's open count stays 1.
TEST_F(SessionTest, OpeningAnOpenPortIsRefused) {
    ASSERT_TRUE(link.Open());
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.LastError(), kErrorAlreadyInitialised);
    EXPECT_EQ(transport.openCount, 1);
}

}  // namespace
}  // namespace ecutalk::test
