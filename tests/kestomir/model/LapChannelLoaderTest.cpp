// Math channels and distances in the documents: "@NAME" and "#FORMULA" lap channels with their keys and
// ranges, gaps, messages, moves to other laps, and distance arrays from the lap's speed.
#include <gtest/gtest.h>

#include <cmath>

#include "../TestRecordings.h"
#include "common/UserInteraction.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/model/ChartDocument.h"
#include "kestomir/model/KestomirDoc.h"
#include "kestomir/model/LapChannelLoader.h"

namespace {

using namespace kestomir::model;
using recording::CLapData;

// A recording with channels at 100 values per second whose raw samples are their values:
// per lap, speedOf(lap, i) km/h in the channel with the ID speedId, and "Engine speed" (ID RPM) =
// 1000 * lap + i % 10.
struct SSpeedRecording {
    // Tests how CLapChannelLoader, attached to a document, turns "@NAME" stored functions and
    // "#FORMULA" texts into lap channels, and how every loaded lap gets a distance array computed
    // from that lap's speed. The fixture writes a two-lap recording into a temporary folder, opens
    // it, and gives the document the loader. The loader reads the function and constant stores
    // from the config folder at each load and follows the settings for the cutter, smoothing and
    // speed aliases. Tests define functions in those stores, load through LoadSelection, and check
    // values, keys, ranges and the scripted interaction's messages.
    std::string speedId = "SPEED";
    // A lap's sample count is its tick count rounded up to a multiple of 100: 1000 gives 1000
    // samples, and 1001 would give 1100.
    std::vector<std::int32_t> lapTicks = {1000, 1000};
    // By default every sample reads 36 km/h, which is 10 m/s.
    std::function<std::uint16_t(std::size_t lap, std::size_t i)> speedOf = [](std::size_t, std::size_t) {
        return std::uint16_t{36};
    };
};

bool WriteSpeedRecording(const std::filesystem::path& base, const SSpeedRecording& spec) {
    recording::SHeaderInfo header;
    header.identification = "TEST ";
    header.place = "Oldtown";
    recording::SChannelDescriptor speed, rpm;
    speed.id = spec.speedId;
    speed.longName = "Speed";
    speed.rate = 100;
    speed.unit = "Km/h";
    rpm.id = "RPM";
    rpm.longName = "Engine speed";
    rpm.rate = 100;
    rpm.unit = "Rpm.";
    recording::CRecordingWriter writer(1, header, {speed, rpm});
    std::vector<std::uint8_t> data;
    for (std::size_t lap = 0; lap < spec.lapTicks.size(); ++lap) {
        // Integer division does the rounding: (1000 + 99) / 100 * 100 = 1000.
        const std::size_t n = static_cast<std::size_t>((spec.lapTicks[lap] + 99) / 100 * 100);
        std::vector<std::vector<std::uint16_t>> samples(2);
        for (std::size_t i = 0; i < n; ++i) {
            samples[0].push_back(spec.speedOf(lap, i));
            // Engine speed cycles through 1000 * (lap index + 1) + 0..9, so the first lap holds
            // 1000..1009.
            samples[1].push_back(static_cast<std::uint16_t>(1000 * (lap + 1) + i % 10));
        }
        const auto bytes = writer.EncodeLap(spec.lapTicks[lap], samples);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return writer.Save(base, data, nullptr);
}

class LapChannels : public ::testing::Test {
  protected:
    void SetUp() override {
        config = folder / "config";
        std::filesystem::create_directories(config);
        // Every test starts from the default recording; Write replaces it with another.
        Write({});
        // Without a loader, "@" and "#" names are not computed and laps get no distance, as the
        // last test shows.
        doc.SetChannelLoader(&loader);
    }
    void Write(const SSpeedRecording& spec) {
        // The open file is closed before the recording is written again under the same base path,
        // then reopened.
        file.Close();
        ASSERT_TRUE(WriteSpeedRecording(folder / "a", spec));
        ASSERT_TRUE(file.Open(folder / "a", true));
    }
    void Define(const std::string& name, const std::string& expression, double low = 0, double top = 100,
                int decimals = 2, const std::string& unit = "") {
        // New store objects write the definition to the files in the config folder, which is where
        // the loader reads it.
        kestomir::math::CMathFunctionStore functions;
        kestomir::math::CMathConstantStore constants;
        ASSERT_TRUE(functions.Open(config));
        ASSERT_TRUE(constants.Open(config));
        const kestomir::math::CMathNames names(functions, constants);
        std::string error;
        // Unknown channel names are accepted here and only fail when the channel loads, as
        // NoSuchChannel shows.
        ASSERT_TRUE(functions.Define({name, expression, low, top, decimals, unit, ""}, names, &error))
            << error;
    }
    CLapData* Load(const std::string& name, int lap = 1) {
        // The first view is reused, so repeated loads in one test add to the same view, and the
        // newest channel is its last.
        CDocumentView& view = doc.Views().empty() ? doc.AddView() : *doc.Views().front();
        // Returns null when the load fails; the reason stays in the interaction's messages.
        if (!doc.LoadSelection(file, {lap}, {name}, &view)) return nullptr;
        return view.Channels().back();
    }

    kestomir::testing::CTempFolder folder;
    std::filesystem::path config;
    SKestomirSettings settings;
    CLapChannelLoader loader{folder / "config", &settings};
    recording::CDataFile file;
    CChannelColourMap colours;
    common::CScriptedInteraction ui;
    CKestomirDoc doc{colours, ui};
};

TEST_F(LapChannels, StoredFunctionsTakeTheirRecordsKeyRangeUnitAndDecimals) {
    Define("DoubleRevs", "\"Engine speed\" * 2", -5, 25000, 1, "rpm2");
    // Lap 2's engine speed is 2000..2009, so value 0 is 4000 and value 13 is 2003 * 2 = 4006.
    CLapData* lap = Load("@DoubleRevs", 2);
    ASSERT_NE(lap, nullptr) << ui.MessageTexts().front();
    EXPECT_EQ(lap->key, "@DoubleRevs");
    EXPECT_EQ(doc.LoadName(lap), "@DoubleRevs");
    EXPECT_EQ(lap->lapId, 2);
    ASSERT_EQ(lap->Count(), 1000u);
    EXPECT_EQ(lap->values[0], 4000.0f);
    EXPECT_EQ(lap->values[13], 4006.0f);
    // Minimum and maximum are the stored limits, not the extremes of the values.
    EXPECT_EQ(lap->minimum, -5.0f);
    EXPECT_EQ(lap->maximum, 25000.0f);
    EXPECT_EQ(lap->descriptor.unit, "rpm2");
    EXPECT_EQ(lap->descriptor.decimals, 1);
    EXPECT_EQ(lap->descriptor.rate, 100);
    EXPECT_EQ(lap->step, 1);
    // Keys are at most 15 characters.
    Define("AVeryLongFunctionNm", "Speed");
    lap = Load("@AVeryLongFunctionNm");
    ASSERT_NE(lap, nullptr);
    // The key is "@" plus the first 14 characters of the name.
    EXPECT_EQ(lap->key, "@AVeryLongFunct");
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(LapChannels, InlineFormulasAreKeyedAccWithTheRangeOfTheirFiniteValues) {
    // Engine speed runs 1000 .. 1009 on lap 1: dividing by (value - 1000) is 1/0 at every tenth value.
    CLapData* lap = Load("#10 / (\"Engine speed\" - 1000)");
    ASSERT_NE(lap, nullptr) << ui.MessageTexts().front();
    // Every inline formula gets the same key "#ACC", while LoadName keeps the full formula text.
    EXPECT_EQ(lap->key, "#ACC");
    EXPECT_EQ(doc.LoadName(lap), "#10 / (\"Engine speed\" - 1000)");
    ASSERT_EQ(lap->Count(), 1000u);
    // Dividing by zero leaves a NaN gap, not an infinity.
    for (std::size_t i = 0; i < lap->Count(); i += 10) EXPECT_TRUE(std::isnan(lap->values[i])) << i;
    EXPECT_FLOAT_EQ(lap->values[1], 10.0f);
    EXPECT_FLOAT_EQ(lap->values[5], 2.0f);
    // The range covers only finite values: the largest is 10 / 1 at i % 10 == 1, the smallest 10 /
    // 9 at i % 10 == 9, and the NaN gaps are skipped.
    EXPECT_FLOAT_EQ(lap->minimum, 10.0f / 9);
    EXPECT_FLOAT_EQ(lap->maximum, 10.0f);
    // A formula that is all gaps keeps the range "not computed".
    lap = Load("#LN(0 * Speed)");
    ASSERT_NE(lap, nullptr);
    EXPECT_TRUE(std::isnan(lap->values[0]));
    EXPECT_EQ(lap->minimum, CLapData::kMinimumNotComputed);
    EXPECT_EQ(lap->maximum, CLapData::kMaximumNotComputed);
    // A number alone is a constant channel of the lap's length; an ID stands for its channel.
    lap = Load("#2 + 3 * 4");
    ASSERT_NE(lap, nullptr);
    // The constant 14 fills all 1000 samples, up to the last one.
    EXPECT_EQ(lap->values[999], 14.0f);
    lap = Load("#RPM - 1000");
    ASSERT_NE(lap, nullptr);
    // "RPM" is the channel ID, so the value at i = 3 is 1003 - 1000.
    EXPECT_EQ(lap->values[3], 3.0f);
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(LapChannels, FailuresShowTheirMessagesAndLoadNothing) {
    Define("Broken", "Speed * 2");
    const struct {
        std::string name, message;
    } cases[] = {
        {"@Missing", "'Missing' math function doesn't exist!\nYou must define it!"},
        {"#2 +", "MATH-EVALUATOR\nExpression syntax error!"},
        {"#", "MATH-EVALUATOR\nExpression syntax error!"},
        {"#-2", "MATH-EVALUATOR\nExpression syntax error!"},
        {"#FOO(Speed)", "MATH-EVALUATOR\nExpression syntax error!"},
        {"#Nothing * 2", "Unable to load channel 'Nothing' from this file.\nMathematic function stopped."},
        {"#POW(Speed, Speed)",
         "POW needs a number as its Exponential, not a channel.\nMathematic function stopped."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the message indexes count from this load.
        ui.records.clear();
        EXPECT_FALSE(doc.LoadSelection(file, {1}, {c.name})) << c.name;
        // Each failure gives exactly two messages: the evaluator's reason, shown under the caption
        // "Error", and then the generic load failure.
        ASSERT_EQ(ui.MessageTexts().size(), 2u) << c.name;
        EXPECT_EQ(ui.MessageTexts()[0], c.message) << c.name;
        EXPECT_EQ(ui.records[0].caption, "Error");
        EXPECT_EQ(ui.MessageTexts()[1], "LoadChannelFromFile failed calling OnLoadLap") << c.name;
    }
    // No lap channel is kept from any failed load.
    EXPECT_TRUE(doc.LapChannels().empty());
}

TEST_F(LapChannels, StoresAreReadAgainAtEveryLoad) {
    EXPECT_EQ(Load("@Later"), nullptr);
    // No function is defined yet, so the load fails and the list is empty.
    EXPECT_TRUE(loader.StoredFunctionNames().empty());
    Define("Later", "Speed + 1");
    EXPECT_EQ(loader.StoredFunctionNames(), std::vector<std::string>{"Later"});
    // A loader built without a folder sees no stored functions.
    EXPECT_TRUE(CLapChannelLoader().StoredFunctionNames().empty());
    CLapData* lap = Load("@Later");
    ASSERT_NE(lap, nullptr);
    // 36 km/h plus 1.
    EXPECT_EQ(lap->values[0], 37.0f);
}

TEST_F(LapChannels, MovingToAnotherLapRecomputesAndKeepsKeysAndColours) {
    Define("Revs", "\"Engine speed\" + 0");
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {1}, {"@Revs", "#\"Engine speed\" / 1000", "Speed"}, &view));
    // The colour set in the map and on the channel, and the formula's second colour, must survive
    // the reload.
    colours.SetColour("@Revs", 0x102030);
    view.Channels()[0]->colour = 0x102030;
    view.Channels()[1]->secondColour = 0x405060;
    // The move reloads every channel of the view for lap 2.
    doc.MoveToLap(doc.ActiveLap(), kMoveRelative, 1);
    ASSERT_EQ(view.Channels().size(), 3u);
    const CLapData* revs = view.Channels()[0];
    const CLapData* ratio = view.Channels()[1];
    EXPECT_EQ(revs->lapId, 2);
    EXPECT_EQ(revs->key, "@Revs");
    EXPECT_EQ(revs->colour, 0x102030u);
    // Lap 2's engine speed starts at 2000.
    EXPECT_EQ(revs->values[0], 2000.0f);
    EXPECT_EQ(ratio->key, "#ACC");
    EXPECT_EQ(ratio->secondColour, 0x405060u);
    // 2004 / 1000 at i = 4.
    EXPECT_FLOAT_EQ(ratio->values[4], 2.004f);
    EXPECT_EQ(doc.LoadName(ratio), "#\"Engine speed\" / 1000");
    EXPECT_EQ(doc.LapChannels().size(), 3u);
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(LapChannels, ConstantSpeedGivesEveryChannelOfTheLapItsDistance) {
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {1, 2}, {"Engine speed", "#Speed * 2"}, &view));
    ASSERT_EQ(view.Channels().size(), 4u);
    for (const CLapData* lap : view.Channels()) {
        // At 10 m/s and 100 samples per second, each sample adds 0.1 m, so sample 500 is at 50 m.
        // The lap ends at 99.9 m, and whole metres are kept, which gives 99.
        ASSERT_EQ(lap->distance.size(), 1000u) << lap->key;
        EXPECT_EQ(lap->distance[0], 0);
        EXPECT_EQ(lap->distance[500], 50);
        EXPECT_EQ(lap->distance[998], 99);
        EXPECT_EQ(lap->distance[999], 99);
        EXPECT_EQ(lap->lapDistance, 99u);
    }
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
}

TEST_F(LapChannels, SpeedForSpaceAndTheSettingsDriveTheConversion) {
    // A standing start: 1 s at rest, then 36 km/h; the cutter does not keep the car at rest.
    SSpeedRecording spec;
    spec.speedOf = [](std::size_t, std::size_t i) { return static_cast<std::uint16_t>(i < 100 ? 0 : 36); };
    Write(spec);
    settings.cutterEnabled = 1;
    settings.cutterDelta = 10;
    CLapData* lap = Load("Engine speed");
    ASSERT_NE(lap, nullptr);
    EXPECT_EQ(lap->lapDistance, 89u);  // 0.05 m for the step, then 899 ticks of 0.1 m
    // The distance is still 0 at the last sample of the standstill.
    EXPECT_EQ(lap->distance[99], 0);
    EXPECT_EQ(lap->distance[600], 50);
    // SpeedForSpace is what gets integrated when it is stored.
    Define("SpeedForSpace", "Speed * 2");
    lap = Load("Engine speed");
    // Integrating twice the speed gives 179 against 89.
    EXPECT_EQ(lap->lapDistance, 179u);
    // Smoothing over a window wider than the standstill.
    settings.cutterEnabled = 0;
    settings.smoothEnabled = 1;
    settings.smoothRate = 100;
    lap = Load("Engine speed");
    EXPECT_GE(lap->distance[99], 1) << "the average reaches into the standstill";
    EXPECT_EQ(lap->distance[49], 0) << "the first half window keeps its values";
    EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
    // A SpeedForSpace that fails is reported with its own message, and there is no distance.
    Define("SpeedForSpace", "NoSuchChannel * 2");
    lap = Load("Engine speed");
    ASSERT_NE(lap, nullptr);
    // A failing SpeedForSpace leaves the channel loaded but without distance, and only its own
    // message appears.
    EXPECT_TRUE(lap->distance.empty());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.MessageTexts()[0],
              "Unable to load channel 'NoSuchChannel' from this file.\nMathematic function stopped.");
}

TEST_F(LapChannels, AMissingSpeedChannelIsReportedOncePerLoad) {
    SSpeedRecording spec;
    // The speed channel's ID becomes VEL, which the loader does not find without an alias.
    spec.speedId = "VEL";
    Write(spec);
    CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {1, 2}, {"Engine speed", "Speed", "#Speed / 2"}, &view));
    // One message covers the whole selection of two laps and three channels.
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kNoSpeedChannel});
    ASSERT_EQ(view.Channels().size(), 6u);
    for (const CLapData* lap : view.Channels()) EXPECT_TRUE(lap->distance.empty());
    // Every load reports it again, a move to another lap too.
    doc.MoveToLap(doc.LapNodeOf(view.LapChannel()), kMoveRelative, 1);
    EXPECT_EQ(ui.MessageTexts().size(), 2u);
    EXPECT_EQ(ui.MessageTexts().back(), kNoSpeedChannel);

    // A configured alias finds it, wherever it stands in the list.
    settings.speedAliases = {"KMH", "VEL"};
    ui.records.clear();
    const CLapData* lap = Load("Engine speed");
    ASSERT_NE(lap, nullptr);
    // The same 99 m as the default recording.
    EXPECT_EQ(lap->lapDistance, 99u);
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(LapChannels, ChartKindsDecideAboutDistanceAndItsReport) {
    SSpeedRecording spec;
    spec.speedId = "VEL";
    Write(spec);
    const struct {
        EChartKind kind;
        std::size_t messages;
    } cases[] = {{EChartKind::TimeHistory, 0}, {EChartKind::SpaceHistory, 1}, {EChartKind::XY, 0}};
    for (const auto& c : cases) {
        ui.records.clear();
        CChartDocument chart(c.kind, colours, ui);
        chart.SetChannelLoader(&loader);
        ASSERT_TRUE(chart.LoadSelection(file, {1, 2}, {"Engine speed", "#Speed"})) << ChartKindName(c.kind);
        EXPECT_EQ(ui.MessageTexts().size(), c.messages) << ChartKindName(c.kind);
    }
    // With a speed channel the XY chart still takes the channel alone.
    Write({});
    CChartDocument xy(EChartKind::XY, colours, ui);
    xy.SetChannelLoader(&loader);
    ASSERT_TRUE(xy.LoadSelection(file, {1}, {"Engine speed"}));
    // An XY chart gives its laps no distance, even when a speed channel exists.
    EXPECT_TRUE(xy.LapChannels().front()->distance.empty());
    CChartDocument time(EChartKind::TimeHistory, colours, ui);
    time.SetChannelLoader(&loader);
    ASSERT_TRUE(time.LoadSelection(file, {1}, {"Engine speed"}));
    // A time-history chart does compute distance.
    EXPECT_EQ(time.LapChannels().front()->lapDistance, 99u);
}

TEST_F(LapChannels, WithoutALoaderADocumentLoadsRecordedChannelsOnly) {
    CKestomirDoc plain(colours, ui);
    ASSERT_TRUE(plain.LoadSelection(file, {1}, {"Speed"}));
    // Without a loader, recorded channels load but get no distance.
    EXPECT_TRUE(plain.LapChannels().front()->distance.empty());
    // Without a loader, a "#" formula cannot be loaded at all.
    EXPECT_FALSE(plain.LoadSelection(file, {1}, {"#Speed * 2"}));
}

}  // namespace
