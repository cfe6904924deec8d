// The document: tree and lookups, loading channels, colours, active lap and moves between laps.
#include <gtest/gtest.h>

#include "TestRecordings.h"
#include "common/UserInteraction.h"
#include "kestomir/model/KestomirDoc.h"
#include "kestomir/model/LapText.h"

namespace {

using kestomir::testing::SRecordingSpec;
using namespace kestomir::model;

// Each test starts from one recording of four laps of different lengths, already opened. The doc
// shares colours and ui, which are declared before it and so are constructed first.
class Doc : public ::testing::Test {
  protected:
    void SetUp() override {
        SRecordingSpec spec;
        // Lap 2, at 5800 ticks, is the fastest, which is the target of every "best" move.
        spec.lapTicks = {6000, 5800, 6100, 5900};
        ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "a", spec));
        ASSERT_TRUE(file.Open(folder / "a", true));
    }
    // The lap a loaded value came from (the test recordings encode it in thousands).
    static int LapOfValues(const recording::CLapData* lap) {
        // at(0) throws on a lap with no values. Integer division maps a first value such as 2000
        // to lap 2.
        return static_cast<int>(lap->values.at(0)) / 1000;
    }

    kestomir::testing::CTempFolder folder;
    recording::CDataFile file;
    CChannelColourMap colours;
    common::CScriptedInteraction ui;
    CKestomirDoc doc{colours, ui};
};

TEST_F(Doc, LoadingBuildsTheTreeWithItsLookups) {
    CDocumentView& view = doc.AddView();
    // Laps are given by lap ID starting at 1, and each lap times each channel makes one lap
    // channel, 4 in all.
    ASSERT_TRUE(doc.LoadSelection(file, {1, 2}, {"Engine speed", "Vehicle speed"}, &view));
    EXPECT_EQ(doc.LapChannels().size(), 4u);
    ASSERT_EQ(doc.Tracks().size(), 1u);
    // The track lookup ignores case, and the stored key is the place in upper case.
    CTrackObj* track = doc.Track("oldTOWN");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->PlaceKey(), "OLDTOWN");
    ASSERT_EQ(track->Children().size(), 1u);
    // The tree runs from track to acquisition to laps to channel nodes. Each lap channel can be
    // traced back to its lap node, acquisition and channel node.
    const auto* acquisition = static_cast<CAcquisitionObj*>(track->Children()[0].get());
    ASSERT_EQ(acquisition->Children().size(), 2u);
    for (const auto& lapData : doc.LapChannels()) {
        CLapObj* lap = doc.LapNodeOf(lapData.get());
        ASSERT_NE(lap, nullptr);
        EXPECT_EQ(lap->LapId(), lapData->lapId);
        EXPECT_EQ(doc.AcquisitionOf(lap), acquisition);
        EXPECT_EQ(doc.ChannelNodeOf(lapData.get())->LapChannel(), lapData.get());
        EXPECT_EQ(LapOfValues(lapData.get()), lapData->lapId);
    }
    // The first lap channel of each lap node is the first loaded for it; the last lap loaded is active.
    const auto* lap1 = static_cast<CLapObj*>(acquisition->Children()[0].get());
    // The key is the channel's ID, "RPM", not the long name it was loaded by.
    EXPECT_EQ(lap1->FirstLapChannel()->key, "RPM");
    EXPECT_EQ(lap1->Ticks(), 6000);
    ASSERT_NE(doc.ActiveLap(), nullptr);
    // Only the last lap loaded, lap 2, is active.
    EXPECT_EQ(doc.ActiveLap()->LapId(), 2);
    EXPECT_TRUE(doc.ActiveLap()->IsActive());
    EXPECT_FALSE(lap1->IsActive());
    EXPECT_EQ(view.Channels().size(), 4u);
}

TEST_F(Doc, SamePlaceIsOneTrackAndIdenticalHeadersAreOneAcquisition) {
    SRecordingSpec other;
    other.place = "OLDTOWN";
    other.event = "Race";
    // b has the same place key but a different event, so its header differs and it gets its own
    // acquisition under the same track.
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "b", other));
    // A byte-identical copy of the first recording under another name.
    std::filesystem::copy_file(folder / "a.dtt", folder / "c.dtt");
    std::filesystem::copy_file(folder / "a.dtd", folder / "c.dtd");
    recording::CDataFile b, c;
    ASSERT_TRUE(b.Open(folder / "b", true));
    ASSERT_TRUE(c.Open(folder / "c", true));
    ASSERT_TRUE(doc.LoadSelection(file, {1}, {"Engine speed"}));
    ASSERT_TRUE(doc.LoadSelection(b, {1}, {"Engine speed"}));
    // c's header is byte-identical to a's, so its lap 2 joins a's acquisition.
    ASSERT_TRUE(doc.LoadSelection(c, {2}, {"Engine speed"}));
    ASSERT_EQ(doc.Tracks().size(), 1u);
    const CTrackObj* track = doc.Track("Oldtown");
    ASSERT_EQ(track->Children().size(), 2u);
    EXPECT_EQ(track->Children()[0]->Children().size(), 2u) << "laps 1 and 2 of a and its copy c";
}

TEST_F(Doc, NewKeysAreWhiteAndAPickedColourHoldsInEveryDocument) {
    // A key never seen before gets white, and white is stored in the shared map.
    ASSERT_TRUE(doc.LoadSelection(file, {1}, {"Engine speed"}));
    EXPECT_EQ(doc.LapChannels()[0]->colour, CChannelColourMap::kWhite);
    EXPECT_EQ(colours.Find("RPM"), CChannelColourMap::kWhite);
    colours.SetColour("RPM", 0x000000FF);
    CKestomirDoc second(colours, ui);
    // The map is shared by reference, so a colour picked after the first load applies in a
    // document created later.
    ASSERT_TRUE(second.LoadSelection(file, {3}, {"Engine speed"}));
    EXPECT_EQ(second.LapChannels()[0]->colour, 0x000000FFu);
}

TEST_F(Doc, MovesGoToTheRightLapAndReloadByTheLoadName) {
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2}, {"Engine speed", "Vehicle speed"}, &view));
    // Both colours are set on the view's lap channel and must survive every move.
    view.LapChannel()->colour = 0x123456;
    view.LapChannel()->secondColour = 0x654321;
    struct SStep {
        const char* name;
        int movement, argument, expectedLap;
    };
    // Lap ticks 6000, 5800, 6100, 5900: lap 2 is the fastest.
    const SStep steps[] = {
        {"next", kMoveRelative, 1, 3},
        {"next again", kMoveRelative, 1, 4},
        {"next on the last", kMoveRelative, 1, 4},
        {"absolute", kMoveAbsolute, 1, 1},
        {"previous on the first", kMoveRelative, -1, 1},
        {"best", kMoveBest, 0, 2},
        {"absolute out of range", kMoveAbsolute, 9, 2},
        {"previous", kMoveRelative, -1, 1},
    };
    for (const SStep& s : steps) {
        // Each move starts from the lap node of the view's current lap channel, so each step
        // depends on the one before.
        doc.MoveToLap(doc.LapNodeOf(view.LapChannel()), s.movement, s.argument);
        ASSERT_EQ(view.Channels().size(), 2u) << s.name;
        for (const auto* lap : view.Channels()) {
            EXPECT_EQ(lap->lapId, s.expectedLap) << s.name;
            EXPECT_EQ(LapOfValues(lap), s.expectedLap) << s.name;
        }
        // Recorded channels keep their ID as key though they load by long name.
        EXPECT_EQ(view.Channels()[0]->key, "RPM") << s.name;
        EXPECT_EQ(view.Channels()[1]->key, "SPD") << s.name;
        EXPECT_EQ(view.LapChannel()->colour, 0x123456u) << s.name;
        EXPECT_EQ(view.LapChannel()->secondColour, 0x654321u) << s.name;
        // A move reloads the view's channels on the target lap and removes the old lap channels,
        // so the count stays at 2.
        EXPECT_EQ(doc.LapChannels().size(), 2u) << s.name << ": the old lap channels go";
        ASSERT_NE(doc.ActiveLap(), nullptr) << s.name;
        EXPECT_EQ(doc.ActiveLap()->LapId(), s.expectedLap) << s.name;
    }
    // Moves held at the first or last lap, and the out-of-range absolute move, show no message.
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(Doc, AViewOfSeveralLapsMovesToOneLapWithEachChannelOnce) {
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {1, 3}, {"Engine speed", "Vehicle speed"}, &view));
    ASSERT_EQ(view.Channels().size(), 4u);
    // The view's lap channel is its first one, on lap 1, so "next" gives lap 2. The four lap
    // channels collapse to one per channel.
    doc.MoveToLap(doc.LapNodeOf(view.LapChannel()), kMoveRelative, 1);
    ASSERT_EQ(view.Channels().size(), 2u);
    EXPECT_EQ(view.Channels()[0]->key, "RPM");
    EXPECT_EQ(view.Channels()[1]->key, "SPD");
    for (const auto* lap : view.Channels()) EXPECT_EQ(lap->lapId, 2);
    EXPECT_EQ(doc.LapChannels().size(), 2u);
    EXPECT_EQ(doc.Track("Oldtown")->Children()[0]->Children().size(), 1u) << "the laps left empty go";
}

// A move whose target is the lap already shown still reloads the view: its channels come back from the file,
// on that one lap.
TEST_F(Doc, AMoveToTheLapShownReloadsTheView) {
    // Loads laps 2 and 3, changes a value of lap 2, then moves to lap 2 itself. The move must
    // still read lap 2 back from the file, drop lap 3, and repoint the lap node's first lap
    // channel to the new one.
    struct SCase {
        const char* name;
        int movement, argument;
    };
    // Lap ticks 6000, 5800, 6100, 5900: lap 2 is the fastest.
    const SCase cases[] = {{"best", kMoveBest, 0}, {"absolute", kMoveAbsolute, 2}};
    for (const SCase& c : cases) {
        CKestomirDoc moved(colours, ui);
        CDocumentView& view = moved.AddView();
        ASSERT_TRUE(moved.LoadSelection(file, {2, 3}, {"Engine speed", "Vehicle speed"}, &view)) << c.name;
        ASSERT_EQ(view.LapChannel()->lapId, 2) << c.name;
        const float recorded = view.LapChannel()->values.at(0);
        view.LapChannel()->values[0] = -1;  // as the values window's smoothing replaces values in place
        moved.MoveToLap(moved.LapNodeOf(view.LapChannel()), c.movement, c.argument);
        ASSERT_EQ(view.Channels().size(), 2u) << c.name << ": the view shows lap 2 alone";
        for (const auto* lap : view.Channels()) EXPECT_EQ(lap->lapId, 2) << c.name;
        EXPECT_EQ(view.LapChannel()->values.at(0), recorded) << c.name;
        EXPECT_EQ(moved.LapChannels().size(), 2u) << c.name;
        EXPECT_EQ(moved.Track("Oldtown")->Children()[0]->Children().size(), 1u) << c.name;
        EXPECT_EQ(moved.LapNodeOf(view.LapChannel())->FirstLapChannel(), view.LapChannel()) << c.name;
    }
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(Doc, MoveFailuresShowTheirMessages) {
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2}, {"Engine speed"}, &view));
    // A null lap node is reported as information. An unknown movement type is reported as an error
    // only once, and the shown lap is kept.
    doc.MoveToLap(nullptr, kMoveRelative, 1);
    ASSERT_EQ(ui.records.size(), 1u);
    EXPECT_EQ(ui.records.back().text, "MoveToLap pLapObj was false");
    EXPECT_EQ(ui.records.back().caption, "Info");
    EXPECT_EQ(ui.records.back().icon, common::EIcon::Information);

    recording::CLapData* shown = view.LapChannel();
    doc.MoveToLap(doc.LapNodeOf(view.LapChannel()), 7, 0);
    ASSERT_EQ(ui.records.size(), 2u) << "said once";
    EXPECT_EQ(ui.records.back().text, "Trying to move lap but movement type not specified");
    EXPECT_EQ(ui.records.back().caption, "Error");
    EXPECT_EQ(view.LapChannel(), shown) << "the lap is kept, not reloaded";

    // GotoLap reports an absolute target of 42 with its own text.
    doc.GotoLap(view, kMoveAbsolute, 42);
    EXPECT_EQ(ui.records.back().text, "Error in GotoLap()");

    // Once the header is renamed, Open fails, and the view keeps lap 2.
    std::filesystem::rename(folder / "a.dtt", folder / "gone.dtt");
    doc.MoveToLap(doc.LapNodeOf(view.LapChannel()), kMoveRelative, 1);
    EXPECT_EQ(ui.records.back().text, "MoveToLap dataFile.Open() failed");
    EXPECT_EQ(view.LapChannel()->lapId, 2);
}

TEST_F(Doc, ZeroLengthLapsAreRefusedWhicheverIsMarked) {
    SRecordingSpec spec;
    spec.lapTicks = {6000, 0, 5000};
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "z", spec));
    recording::CDataFile z;
    ASSERT_TRUE(z.Open(folder / "z", true));
    // One zero-length lap refuses the whole selection with a single message; laps 1 and 3 are not
    // loaded either.
    EXPECT_FALSE(doc.LoadSelection(z, {1, 2, 3}, {"Engine speed"}));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Cannot open file with lap length of zero!"});
    EXPECT_TRUE(doc.LapChannels().empty());
}

TEST_F(Doc, LoadFailuresShowTheirMessagesAndAddNothing) {
    // An unknown channel name gives null and a message.
    EXPECT_EQ(doc.LoadChannelFromFile(file, 1, "No such channel"), nullptr);
    EXPECT_EQ(ui.MessageTexts().back(), "LoadChannelFromFile failed calling OnLoadLap");

    // IsChannelCompatible is virtual, so this subclass refuses every channel to drive the
    // compatibility failure.
    class CPicky : public CKestomirDoc {
      public:
        using CKestomirDoc::CKestomirDoc;
        bool IsChannelCompatible(recording::CDataFile&, const std::string&) override { return false; }
    } picky(colours, ui);
    EXPECT_EQ(picky.LoadChannelFromFile(file, 1, "Engine speed"), nullptr);
    EXPECT_EQ(ui.MessageTexts().back(), "LoadChannelFromFile channel not compatible?");
    EXPECT_TRUE(doc.LapChannels().empty());
    EXPECT_TRUE(doc.Tracks().empty());

    // With nothing loaded there is no active lap, and the call reports it.
    EXPECT_EQ(doc.RequireActiveLap(), nullptr);
    EXPECT_EQ(ui.MessageTexts().back(), "GetActiveLap returned false");
}

TEST_F(Doc, RemovingTheFirstLapChannelRepointsTheNodeAndEmptyNodesGo) {
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {1}, {"Engine speed", "Vehicle speed"}, &view));
    CLapObj* lap = doc.LapNodeOf(view.Channels()[0]);
    recording::CLapData* first = view.Channels()[0];
    recording::CLapData* second = view.Channels()[1];
    ASSERT_EQ(lap->FirstLapChannel(), first);
    // Removing the node's first lap channel moves the first pointer to the next one and removes it
    // from the view; the lap stays active.
    ASSERT_TRUE(doc.RemoveLapChannel(first));
    EXPECT_EQ(lap->FirstLapChannel(), second);
    EXPECT_EQ(view.Channels(), std::vector<recording::CLapData*>{second});
    EXPECT_EQ(doc.ActiveLap(), lap);
    // Removing the last lap channel removes the lap, acquisition and track nodes that become
    // empty, and clears the active lap.
    ASSERT_TRUE(doc.RemoveLapChannel(second));
    EXPECT_TRUE(doc.Tracks().empty()) << "the empty lap, acquisition and track nodes go";
    EXPECT_EQ(doc.ActiveLap(), nullptr);
    // A lap channel already removed is not found again, so the call returns false.
    EXPECT_FALSE(doc.RemoveLapChannel(second));
}

TEST(LapText, TitlesAndTotals) {
    EXPECT_EQ(LapTitle(3, 8345), "Lap:03  1'23\"45");
    EXPECT_EQ(LapTitle(12, 5), "Lap:12  0'00\"05");
    // 18000 ticks is 180 seconds, which reads "0:3:0". 726100 ticks is 7261 seconds, or 2 hours, 1
    // minute and 1 second, which reads "2:1:1".
    EXPECT_EQ(TotalTimeText(3 * 6000), "0:3:0");
    EXPECT_EQ(TotalTimeText(2 * 360000 + 6100), "2:1:1");
}

}  // namespace
