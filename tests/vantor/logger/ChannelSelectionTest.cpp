// The channel selection without windows: opening, the lists, the button rules and every message, the
// editor's values, and the save that writes the page script and the block's channels.
#include <clocale>
#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "vantor/logger/ChannelScript.h"
#include "vantor/logger/ChannelSelection.h"

namespace vantor::logger::test {
namespace {

using VantorLoggerSelection = CLoggerFixture;

// A page script whose Configure function has the start and end markers on their own indented
// lines, with nothing between them. SaveRefusalsWriteNothing compares the file against this exact
// text to show that a refused save wrote nothing. The save test runs the saved copy to rebuild a
// block.
const std::string kPage = std::string("-- page\nfunction Configure()\n    ResetLoggerConf()\n    ") +
                          kStartMarker + "\n    " + kEndMarker + "\nend\nConfigure()\n";

// The unit "cfg", gain1 2.5 and table id 7 differ from Line's "rpm", "1" and "-1". The test can
// then tell which record values came from the block rather than from the library.
ecu::SLoggerChannel Configured(const std::string& name, int frequency) {
    ecu::SLoggerChannel c;
    c.name = name;
    c.unit = "cfg";
    c.frequency = frequency;
    c.gain1 = 2.5f;
    c.tableId = 7;
    return c;
}

// Open returns nullptr and shows one message for each attempt: first with no library file, then
// with a trigger field of lower-case "yes". That second attempt still counts as missing a trigger,
// so the message count reaches two.
TEST_F(VantorLoggerSelection, WithoutATriggerTheDialogDoesNotOpen) {
    // No file at all, then a file without a "Yes".
    EXPECT_EQ(CChannelSelection::Open(folder, config, ui), nullptr);
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"ERROR: No Trigger channel specified in file logconf.csv"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Channels cannot be configured");
    WriteLibrary({Line("Engine speed", "RPM", "yes"), Line("Throttle", "TPS")});
    EXPECT_EQ(CChannelSelection::Open(folder, config, ui), nullptr);
    EXPECT_EQ(ui.MessageTexts().size(), 2u);
}

TEST_F(VantorLoggerSelection, DamagedLinesAreReportedBeforeTheListsOpen) {
    WriteLibrary({Line("Engine speed", "RPM", "Yes"), "\"broken", Line("Throttle", "TPS")});
    auto selection = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.MessageTexts()[0],
              "logconf.csv: 1 damaged line was left out.\nLine 3: a field has no closing quote.");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Select Logging Channels From Library");
    EXPECT_EQ(selection->AvailableNames(), std::vector<std::string>{"Throttle"});
}

// Selected holds the trigger first, marked " *", then the block's library channels in block order.
// Unknown names and a second trigger are dropped. Available holds the remaining library channels
// sorted by long name.
TEST_F(VantorLoggerSelection, ListsTriggerAndConfiguredChannels) {
    WriteLibrary({Line("water temp", "WATER"), Line("Engine speed", "RPM", "Yes"), Line("Zeta", "ZETA"),
                  Line("Second trigger", "TRIG2", "Yes"), Line("Brake", "BRAKE"), Line("Air temp", "AIR"),
                  Line("Long channel name", "LONGNAME9")});
    config.AddChannel(Configured("ZETA", 50));
    config.AddChannel(Configured("LONGNAME9", 5));  // the block keeps "LONGNAME": still the same channel
    config.AddChannel(Configured("UNKNOWN", 5));    // not in the library: skipped
    config.AddChannel(Configured("RPM", 20));       // the trigger stays where it is, with these values
    config.AddChannel(Configured("TRIG2", 1));      // a second trigger is in neither list
    auto selection = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_EQ(selection->AvailableNames(), (std::vector<std::string>{"Air temp", "Brake", "water temp"}));
    EXPECT_EQ(selection->SelectedNames(),
              (std::vector<std::string>{"Engine speed *", "Zeta", "Long channel name"}));
    // The record keeps the library's full name "LONGNAME9", although the block matched it as
    // "LONGNAME".
    EXPECT_EQ(selection->SelectedRecord(2)[kFieldName], "LONGNAME9");
    // A channel found in the block takes its values from the block: 50, "cfg", table 7, and gain1
    // 2.5 written in six-decimal form as "2.500000".
    const SChannelRecord& zeta = selection->SelectedRecord(1);
    EXPECT_EQ(zeta[kFieldUnit], "cfg");
    EXPECT_EQ(zeta[kFieldFrequency], "50");
    EXPECT_EQ(zeta[kFieldGain1], "2.500000");
    EXPECT_EQ(zeta[kFieldTableId], "7");
    // The trigger's record also takes the block's frequency, 20 instead of the library's 10.
    EXPECT_EQ(selection->SelectedRecord(0)[kFieldFrequency], "20");
}

// Add needs a row clicked in the available list, while Remove and Edit need one in the selected
// list. A click in the other list takes Edit away, and EditedRecord is then nullptr.
TEST_F(VantorLoggerSelection, ButtonsFollowTheListClickedLast) {
    WriteLibrary({Line("Engine speed", "RPM", "Yes"), Line("Throttle", "TPS"), Line("Gear", "GEAR")});
    auto s = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->CanAdd());
    EXPECT_FALSE(s->CanRemove());
    EXPECT_FALSE(s->CanEdit());
    s->ClickSelected(0);
    EXPECT_TRUE(s->CanRemove());
    EXPECT_TRUE(s->CanEdit());
    // Available is sorted as "Gear", "Throttle", so row 1 is Throttle.
    s->ClickAvailable(1);
    EXPECT_TRUE(s->CanAdd());
    EXPECT_FALSE(s->CanEdit());
    EXPECT_EQ(s->EditedRecord(), nullptr);
    ASSERT_TRUE(s->Add(ui));  // "Throttle" (sorted after "Gear")
    EXPECT_EQ(s->SelectedNames(), (std::vector<std::string>{"Engine speed *", "Throttle"}));
    EXPECT_FALSE(s->CanAdd());  // nothing clicked any more

    // The trigger cannot go back.
    s->ClickSelected(0);
    // Remove on the trigger row returns false and shows the message and caption below, leaving
    // both lists as they are.
    EXPECT_FALSE(s->Remove(ui));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"The Trigger Channel Must Be Always Selected"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Cannot Remove the Tigger Channel");
    s->ClickSelected(1);
    // EditedRecord points into the selected record of the clicked row, here row 1, whose name
    // field is "TPS".
    ASSERT_NE(s->EditedRecord(), nullptr);
    EXPECT_EQ((*s->EditedRecord())[kFieldName], "TPS");
    EXPECT_TRUE(s->Remove(ui));
    // The removed channel returns to the available list in sorted place, and with no row clicked
    // any more, Remove is off.
    EXPECT_EQ(s->AvailableNames(), (std::vector<std::string>{"Gear", "Throttle"}));
    EXPECT_FALSE(s->CanRemove());
}

// Limit check: the trigger plus 70 added channels makes 71, and the 72nd Add is refused. The
// three-digit suffixes 100 to 174 keep text order equal to number order, and each Add moves row 0
// out, so row 0 always holds the next name.
TEST_F(VantorLoggerSelection, SeventyOneChannelsAtMost) {
    std::vector<std::string> lines = {Line("Engine speed", "RPM", "Yes")};
    for (int i = 0; i < 75; ++i)
        lines.push_back(Line("Channel " + std::to_string(100 + i), "C" + std::to_string(i)));
    WriteLibrary(lines);
    auto s = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 70; ++i) {
        s->ClickAvailable(0);
        ASSERT_TRUE(s->Add(ui));
    }
    EXPECT_EQ(s->SelectedCount(), 71u);
    s->ClickAvailable(0);
    // The refused Add leaves the count at 71 and shows one message with its own caption.
    EXPECT_FALSE(s->Add(ui));
    EXPECT_EQ(s->SelectedCount(), 71u);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"ERROR: Too Many Selected Channels"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Channel cannot be selected");
}

// The library frequencies 250 and 0 come out of the save as 100 and 1, so the saved values are
// held between those two bounds. The table id 12 passes through, and the header written before
// Open survives in the block's first byte.
TEST_F(VantorLoggerSelection, SaveWritesTheScriptAndTheBlockAlike) {
    WriteLibrary({Line("Engine speed", "RPM", "Yes", "250"), Line("Throttle", "TPS", "", "0", "12")});
    const auto page = WriteText("var_logger.lua", kPage);
    ecu::SLoggerHeader header;
    header.text1 = "Head";
    config.SetHeader(header);
    auto s = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(s, nullptr);
    s->ClickAvailable(0);
    ASSERT_TRUE(s->Add(ui));
    ASSERT_TRUE(s->Save(page, config, ui));
    EXPECT_TRUE(ui.MessageTexts().empty());
    ASSERT_EQ(config.ChannelCount(), 2u);
    EXPECT_EQ(config.Channel(0).frequency, 100);
    EXPECT_EQ(config.Channel(1).frequency, 1);
    EXPECT_EQ(config.Channel(1).tableId, 12);
    EXPECT_EQ(config.Block()[0], 'H');  // the header stays
    // The clamped frequency went into the record and the script.
    EXPECT_EQ(s->SelectedRecord(0)[kFieldFrequency], "100");
    const std::string saved = ReadText(page);
    // The frequency sits right-aligned before its Lua comment, so this search depends on the exact
    // spacing the script writer produces.
    EXPECT_NE(saved.find("                      100,            -- Channel Sampling Frequency"),
              std::string::npos);
    // The saved page builds the very channels the save put into the block.
    ecu::CLoggerConfig loaded;
    // Running the saved page in a fresh state must give the same bytes as the saved block over the
    // compared range, which shows that the script and the block agree.
    ASSERT_EQ(RunScript(page, &loaded), "");
    EXPECT_TRUE(std::equal(loaded.Block().begin() + 291, loaded.Block().begin() + 16800,
                           config.Block().begin() + 291));
}

// Each refusal must leave both the script file and the block unchanged.
TEST_F(VantorLoggerSelection, SaveRefusalsWriteNothing) {
    WriteLibrary({Line("Engine speed", "RPM", "Yes"), Line("Throttle", "TPS")});
    auto s = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(s, nullptr);
    const auto plain = WriteText("var_plain.lua", "-- start logger channel\n-- end logger channel config\n");
    // This file does not carry kPage's marker lines, and Save refuses it with the same text as
    // both message and caption.
    EXPECT_FALSE(s->Save(plain, config, ui));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Failed saving channels configuration"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Failed saving channels configuration");
    EXPECT_EQ(ReadText(plain), "-- start logger channel\n-- end logger channel config\n");

    // A number that does not read: nothing written, block unchanged.
    const auto page = WriteText("var_logger.lua", kPage);
    s->ClickSelected(0);
    SChannelRecord* trigger = s->EditedRecord();
    ASSERT_NE(trigger, nullptr);
    (*trigger)[kFieldTopAlarm] = "9,5";
    EXPECT_FALSE(s->Save(page, config, ui));
    EXPECT_EQ(
        ui.MessageTexts().back(),
        "Failed saving channels configuration\n\nTop Alarm of channel \"RPM\" is not a number: \"9,5\"");
    EXPECT_EQ(ReadText(page), kPage);
    EXPECT_EQ(config.ChannelCount(), 0u);
    (*trigger)[kFieldTopAlarm] = "9.5";

    // A script that does not load as it stands is not replaced by one that does not load either.
    const auto broken = WriteText("var_broken.lua", kPage + "function (\n");
    EXPECT_FALSE(s->Save(broken, config, ui));
    EXPECT_EQ(ReadText(broken), kPage + "function (\n");
    EXPECT_EQ(config.ChannelCount(), 0u);
    // A missing file and an empty path are refused as well, before the final save on the good page
    // succeeds.
    EXPECT_FALSE(s->Save(folder / "missing.lua", config, ui));
    EXPECT_FALSE(s->Save({}, config, ui));
    EXPECT_TRUE(s->Save(page, config, ui));
    EXPECT_EQ(config.Channel(0).topAlarm, 9.5f);
}

// Checks that reading and writing numbers ignores a locale with a decimal comma.
TEST_F(VantorLoggerSelection, NumbersStayInTheCLocale) {
    // Under a locale with a decimal comma the texts written and read stay in the C form.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale's returned text may be overwritten by the next call, so it is copied before the
    // locale changes.
    const std::string keep = previous ? previous : "C";
    // Takes the first comma locale the system has. If none is installed, the test still runs under
    // the previous locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    SChannelRecord r{};
    r[kFieldFrequency] = "10";
    r[kFieldDecimals] = "1";
    r[kFieldSigned] = "0";
    r[kFieldTableId] = "-1";
    SChannelEditValues v = EditValuesFromRecord(r);
    v.topAlarm = "0.5";
    v.lowAlarm = v.offset1 = v.gain1 = v.offset2 = v.gain2 = v.topRange = v.bottomRange = "1";
    std::string error;
    EXPECT_TRUE(ApplyEditValues(r, v, &error)) << error;
    // Written as "0.500000" with a point even while a comma locale is active.
    EXPECT_EQ(r[kFieldTopAlarm], "0.500000");
    // Restored without an ASSERT in between, so a failed check cannot leave the comma locale set
    // for later tests.
    std::setlocale(LC_NUMERIC, keep.c_str());
}

// EditValuesFromRecord turns a record into editor texts, and ApplyEditValues validates all of them
// before writing any.
TEST(VantorLoggerEdit, EditorValuesAreCheckedBeforeAnyIsTaken) {
    SChannelRecord r =
        ParseChannelLibrary(std::string(kHeading) + "\n" + Line("Engine speed", "RPM")).records.at(0);
    SChannelEditValues v = EditValuesFromRecord(r);
    EXPECT_EQ(v.longName, "Engine speed");
    EXPECT_EQ(v.name, "RPM");
    EXPECT_FALSE(v.isSigned);
    EXPECT_EQ(v.frequency, "10");

    v.unit = "1/min";
    // A leading zero is accepted and normalised, so "050" is stored as "50".
    v.frequency = "050";
    v.decimals = "2";
    v.isSigned = true;
    v.gain2 = "-0.25";
    v.tableId = "-1";
    std::string error;
    ASSERT_TRUE(ApplyEditValues(r, v, &error)) << error;
    EXPECT_EQ(r[kFieldUnit], "1/min");
    EXPECT_EQ(r[kFieldFrequency], "50");
    EXPECT_EQ(r[kFieldDecimals], "2");
    EXPECT_EQ(r[kFieldSigned], "1");
    EXPECT_EQ(r[kFieldGain2], "-0.250000");
    // The top alarm was not edited, yet it is rewritten from "9000" to "9000.000000": apply writes
    // every real field in six-decimal form.
    EXPECT_EQ(r[kFieldTopAlarm], "9000.000000");
    EXPECT_EQ(r[kFieldBufferOffset], "0");  // not editable

    struct SCase {
        void (*change)(SChannelEditValues&);
        const char* error;
    };
    // Each case changes the valid `unit` together with one bad value. The record must come out
    // equal to `before`, which shows that not even the valid change is taken once any field fails.
    const SCase cases[] = {
        {[](SChannelEditValues& x) { x.frequency = "-5"; },
         "Sampling Frequency must be a number of digits only."},
        {[](SChannelEditValues& x) { x.frequency = "123456"; },
         "Sampling Frequency must be a number of digits only."},
        {[](SChannelEditValues& x) { x.decimals = ""; }, "Decimal Places must be a number of digits only."},
        {[](SChannelEditValues& x) { x.lowAlarm = "1,5"; }, "Low Alarm must be a number."},
        {[](SChannelEditValues& x) { x.bottomRange = "low"; }, "Low Range must be a number."},
        {[](SChannelEditValues& x) { x.tableId = "1.5"; }, "Table ID must be a whole number."},
    };
    for (const SCase& c : cases) {
        SChannelEditValues bad = EditValuesFromRecord(r);
        bad.unit = "changed";
        c.change(bad);
        const SChannelRecord before = r;
        EXPECT_FALSE(ApplyEditValues(r, bad, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r, before);
    }
}

}  // namespace
}  // namespace vantor::logger::test
