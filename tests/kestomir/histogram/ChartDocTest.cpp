// The histogram and XY documents over a small recording: formula axes, a channel whose name reads like a
// formula, ranges, the condition channel, differential mode and what a desktop file keeps of them.
#include <gtest/gtest.h>

#include "HistogramFixture.h"
#include "common/UserInteraction.h"
#include "kestomir/histogram/ChartDocuments.h"
#include "kestomir/histogram/ChartTexts.h"
#include "kestomir/histogram/HistogramDoc.h"
#include "kestomir/histogram/XYDoc.h"
#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/model/DesktopFile.h"

namespace kestomir::histogram {
namespace {

class ChartDocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = folder_ / "run";
        ASSERT_TRUE(testing::WriteHistogramRecording(base_));
        ASSERT_TRUE(file_.Open(base_, true));
        ASSERT_TRUE(file_.LoadLapTable() && file_.LoadChannelTable());
    }
    testing::CTempFolder folder_;
    std::filesystem::path base_;
    recording::CDataFile file_;
    common::CScriptedInteraction ui_;
    model::CChannelColourMap colours_;
};

TEST_F(ChartDocTest, FactoryGivesEachKindItsDocument) {
    EXPECT_NE(dynamic_cast<CHistogramDoc*>(
                  CreateChartDocument(model::EChartKind::Histogram, colours_, ui_, {}).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CXYDoc*>(CreateChartDocument(model::EChartKind::XY, colours_, ui_, {}).get()),
              nullptr);
    const auto history = CreateChartDocument(model::EChartKind::TimeHistory, colours_, ui_, {});
    EXPECT_EQ(history->Kind(), model::EChartKind::TimeHistory);
    EXPECT_EQ(dynamic_cast<CHistogramDoc*>(history.get()), nullptr);
    EXPECT_FALSE(ValuesHeaderText(*history).has_value());
}

TEST_F(ChartDocTest, ValuesWindowHeaderLines) {
    CHistogramDoc histogram(colours_, ui_);
    SHistogramConfig c;
    c.bottom = 1500;
    c.top = 9000;
    histogram.SetConfig(c);
    EXPECT_EQ(ValuesHeaderText(histogram), "Range 1500, 9000");
    CXYDoc xy(colours_, ui_);
    EXPECT_EQ(ValuesHeaderText(xy), "X: 0 Y: 0");
    xy.SetCursor(87.6, 6543.2);
    EXPECT_EQ(ValuesHeaderText(xy), "X:88 Y:6543");
}

TEST_F(ChartDocTest, XYLoadsPairsAndTakesANameThatReadsLikeAFormulaAsItsChannel) {
    CXYDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1, 2}, {"Rpm", "Air/Fuel"}, &view));
    const auto pairs = CXYDoc::Pairs(view);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first->key, "RPM");
    EXPECT_EQ(pairs[0].second->key, "AFR");  // the channel, not Air divided by Fuel
    EXPECT_FLOAT_EQ(pairs[0].second->values[1], 15.0f);
    EXPECT_EQ(pairs[1].first->lapId, 2);
    EXPECT_EQ(doc.Config().xName, "Rpm");
    EXPECT_EQ(doc.Config().yName, "Air/Fuel");
    EXPECT_EQ(pairs[0].first->colour, doc.Config().colour);
    EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(ChartDocTest, XYFormulaAxisIsComputedForEveryLapAndFitsItsRange) {
    CXYDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1, 2}, {"Rpm", "Air"}, &view));
    SXYConfig config = doc.Config();
    config.xName = "Rpm / 2";
    config.yName = "Air/Fuel";
    config.colour = 0x000000FF;
    ASSERT_TRUE(doc.Configure(config)) << (ui_.MessageTexts().empty() ? "" : ui_.MessageTexts().back());
    const auto pairs = CXYDoc::Pairs(view);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first->key, "#ACC");
    EXPECT_EQ(pairs[0].first->lapId, 1);
    EXPECT_EQ(pairs[1].first->lapId, 2);
    EXPECT_FLOAT_EQ(pairs[0].first->values[3], 15.0f);   // 30 / 2
    EXPECT_FLOAT_EQ(pairs[1].first->values[3], 515.0f);  // (1000 + 30) / 2
    EXPECT_EQ(pairs[1].second->key, "AFR");
    EXPECT_EQ(pairs[1].first->colour, 0x000000FFu);
    EXPECT_EQ(doc.LapChannels().size(), 4u);  // the old pairs went
    // Auto-fit: X over both laps' formula ranges, Y from the channel's descriptor.
    const SXYRange r = doc.Range(view);
    EXPECT_DOUBLE_EQ(r.xMin, 0.0);
    EXPECT_DOUBLE_EQ(r.xMax, (1000 + 9990) / 2.0);
    EXPECT_DOUBLE_EQ(r.yMin, 0.0);
    EXPECT_DOUBLE_EQ(r.yMax, 20.0);
    // Moving the chart to another lap recomputes the formula there.
    doc.MoveToLap(doc.LapNodeOf(pairs[0].first), model::kMoveAbsolute, 3);
    const auto moved = CXYDoc::Pairs(view);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved[0].first->lapId, 3);
    EXPECT_FLOAT_EQ(moved[0].first->values[3], 1015.0f);
    EXPECT_EQ(doc.Config().xName, "Rpm / 2");  // the dialog shows the formula as typed
    EXPECT_EQ(doc.Config().yName, "Air/Fuel");
}

TEST_F(ChartDocTest, XYBadFormulaIsReportedAndKeepsThePairs) {
    CXYDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1}, {"Rpm", "Air"}, &view));
    SXYConfig config = doc.Config();
    config.xName = "Rpm/(";
    EXPECT_FALSE(doc.Configure(config));
    const auto texts = ui_.MessageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "MATH-EVALUATOR\nExpression syntax error!"), texts.end());
    const auto pairs = CXYDoc::Pairs(view);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first->key, "RPM");
}

TEST_F(ChartDocTest, XYEnteredRangeZoomAndSafeAxes) {
    CXYDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1}, {"Rpm", "Air"}, &view));
    SXYConfig config = doc.Config();
    config.autoFit = false;
    config.xMin = 100;
    config.xMax = 100;  // equal: widened, never divided by
    config.yMin = 50;
    config.yMax = 10;  // reversed: swapped
    doc.Configure(config);
    const SXYRange r = doc.Range(view);
    EXPECT_EQ(r, (SXYRange{99, 101, 10, 50}));
    doc.ZoomTo({99.5, 100.5, 20, 30});
    EXPECT_TRUE(doc.CanReduceZoom());
    EXPECT_EQ(doc.Range(view), (SXYRange{99.5, 100.5, 20, 30}));
    doc.ReduceZoom();
    EXPECT_EQ(doc.Range(view), r);
    EXPECT_FALSE(doc.CanReduceZoom());
    // A new configuration sets the range again and empties the zoom history.
    doc.ZoomTo({0, 1, 0, 1});
    doc.Configure(config);
    EXPECT_FALSE(doc.CanReduceZoom());
    EXPECT_EQ(doc.Range(view), r);
    doc.SetCursor(12.4, 99.6);
    EXPECT_EQ(doc.HeaderText(), "X:12 Y:100");
}

TEST_F(ChartDocTest, HistogramConditionChannelComesFromTheSameLap) {
    CHistogramDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1}, {"Air"}, &view));
    // Before the user configures it, the chart spans the channel's descriptor range.
    EXPECT_EQ(doc.Config().bottom, 0);
    EXPECT_EQ(doc.Config().top, 200);
    SHistogramConfig c;
    c.bottom = 100;
    c.top = 150;
    c.bars = 5;
    c.conditioned = true;
    c.conditionChannel = "Rpm";
    c.greater = {true, 5000};  // Rpm reaches 5000 at index 500: half the lap takes part
    ASSERT_TRUE(doc.SetConfig(c));
    auto results = doc.Results(view);
    ASSERT_EQ(results.size(), 1u);
    std::uint64_t counted = 0;
    for (auto n : results[0].counts) counted += n;
    EXPECT_EQ(counted, 500u);
    EXPECT_EQ(results[0].leftOut, 500u);
    // A formula as the condition channel.
    c.conditionChannel = "Rpm/2";
    c.greater = {true, 4000};  // Rpm / 2 >= 4000 from index 800
    doc.SetConfig(c);
    results = doc.Results(view);
    counted = 0;
    for (auto n : results[0].counts) counted += n;
    EXPECT_EQ(counted, 200u);
    // A condition channel that cannot be loaded leaves the histogram empty.
    c.conditionChannel = "Boost";
    doc.SetConfig(c);
    results = doc.Results(view);
    for (auto n : results[0].counts) EXPECT_EQ(n, 0u);
    EXPECT_EQ(results[0].leftOut, 1000u);
}

// Formulas of the histogram and XY charts read channels as the time charts do: by long name, else by ID
// ("FUE" is "Fuel", "AFR" is "Air/Fuel"), and a stored function comes from the program's stores.
TEST_F(ChartDocTest, ChartFormulasNameChannelsByIdAndUseTheProgramsLoader) {
    CHistogramDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1}, {"#FUE + AFR"}, &view))
        << (ui_.MessageTexts().empty() ? "" : ui_.MessageTexts().back());
    ASSERT_EQ(doc.LapChannels().size(), 1u);
    const recording::CLapData& sum = *doc.LapChannels().front();
    EXPECT_FLOAT_EQ(sum.values[0], 24.0f);
    EXPECT_FLOAT_EQ(sum.values[2], 26.0f);
    EXPECT_EQ(doc.Config().bottom, 24);  // the formula's range, until the user sets one
    EXPECT_EQ(doc.Config().top, 26);

    SHistogramConfig c;
    c.bottom = 100;
    c.top = 150;
    c.bars = 5;
    c.conditioned = true;
    c.conditionChannel = "AFR - 14";  // 0, 1, 2 in turn: a third of the values are 0
    c.equal = {true, 0};
    CHistogramDoc air(colours_, ui_);
    model::CDocumentView& airView = air.AddView();
    ASSERT_TRUE(air.LoadSelection(file_, {1}, {"Air"}, &airView));
    ASSERT_TRUE(air.SetConfig(c));
    const auto results = air.Results(airView);
    ASSERT_EQ(results.size(), 1u);
    std::uint64_t counted = 0;
    for (auto n : results[0].counts) counted += n;
    EXPECT_EQ(counted, 334u);

    CXYDoc xy(colours_, ui_);
    model::CDocumentView& xyView = xy.AddView();
    ASSERT_TRUE(xy.LoadSelection(file_, {1}, {"Rpm", "Air"}, &xyView));
    SXYConfig config = xy.Config();
    config.xName = "FUE * 2";
    ASSERT_TRUE(xy.Configure(config)) << (ui_.MessageTexts().empty() ? "" : ui_.MessageTexts().back());
    const auto pairs = CXYDoc::Pairs(xyView);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_FLOAT_EQ(pairs[0].first->values[5], 20.0f);

    // The program's loader, once given, is the one used: its stores hold the function.
    {
        math::CMathFunctionStore functions;
        math::CMathConstantStore constants;
        ASSERT_TRUE(functions.Open(folder_.Path()) && constants.Open(folder_.Path()));
        std::string error;
        ASSERT_TRUE(functions.Define({"Double", "FUE * 2", 0, 40, 1, "l", ""},
                                     math::CMathNames(functions, constants), &error))
            << error;
    }
    model::CLapChannelLoader programs(folder_.Path(), nullptr);
    CHistogramDoc stored(colours_, ui_);
    stored.SetChannelLoader(&programs);
    model::CDocumentView& storedView = stored.AddView();
    ASSERT_TRUE(stored.LoadSelection(file_, {1}, {"@Double"}, &storedView))
        << (ui_.MessageTexts().empty() ? "" : ui_.MessageTexts().back());
    EXPECT_FLOAT_EQ(stored.LapChannels().front()->values[7], 20.0f);
}

TEST_F(ChartDocTest, DifferentialModeRefusesAThirdLapChannel) {
    CHistogramDoc doc(colours_, ui_);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file_, {1, 2}, {"Rpm"}, &view));
    EXPECT_TRUE(doc.DifferentialAvailable());
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 12000;
    c.bars = 12;
    c.differential = true;
    ASSERT_TRUE(doc.SetConfig(c));
    EXPECT_TRUE(doc.Differential());
    EXPECT_FALSE(doc.LoadSelection(file_, {3}, {"Rpm"}, &view));
    ASSERT_FALSE(ui_.MessageTexts().empty());
    EXPECT_EQ(ui_.MessageTexts().back(), kHistogramCompareRefused);
    EXPECT_EQ(doc.LapChannels().size(), 2u);
    // Lap 1 fills bars 0..9, lap 2 bars 1..10: the first bar is all lap 1's, the eleventh all lap 2's.
    const SHistogramPicture p = doc.Picture(view, {70, 20, 600, 400});
    ASSERT_TRUE(p.differential);
    EXPECT_EQ(p.axisTop, 20);
    EXPECT_EQ(p.axisBottom, -20);

    // With three lap channels loaded, differential mode is refused.
    CHistogramDoc three(colours_, ui_);
    model::CDocumentView& v3 = three.AddView();
    ASSERT_TRUE(three.LoadSelection(file_, {1, 2, 3}, {"Rpm"}, &v3));
    EXPECT_FALSE(three.SetConfig(c));
    EXPECT_FALSE(three.Config().differential);
    EXPECT_EQ(ui_.MessageTexts().back(), kHistogramCompareRefused);
}

// Save asks each window's document, as the common chart document, for its record: a histogram's carries its
// configuration and its laps, and comes back out of the file whole.
TEST_F(ChartDocTest, HistogramDesktopRecordCarriesItsConfiguration) {
    const auto document = CreateChartDocument(model::EChartKind::Histogram, colours_, ui_, {});
    auto& histogram = dynamic_cast<CHistogramDoc&>(*document);
    model::CDocumentView& view = histogram.AddView();
    ASSERT_TRUE(histogram.LoadSelection(file_, {1, 2}, {"Air"}, &view));
    SHistogramConfig c;
    c.bottom = 25.5;
    c.top = 175;
    c.bars = 7;  // not one of the offered numbers: kept as it is
    c.conditioned = true;
    c.conditionChannel = "Rpm/2";
    c.differential = true;
    c.greater = {true, 4000};
    c.less = {false, 12.25f};
    c.equal = {true, -1};
    c.notEqual = {true, 4000};
    ASSERT_TRUE(histogram.SetConfig(c));

    const model::SDesktopDocument record =
        static_cast<const model::CChartDocument&>(*document).DesktopRecord();
    EXPECT_EQ(record.kind, model::EChartKind::Histogram);
    const model::SDesktopHistogram& h = record.histogram;
    EXPECT_EQ(h.bottom, 25.5);
    EXPECT_EQ(h.top, 175);
    EXPECT_EQ(h.bars, 7);
    EXPECT_TRUE(h.conditioned);
    EXPECT_EQ(h.conditionChannel, "Rpm/2");
    EXPECT_TRUE(h.differential);
    EXPECT_EQ(h.greater, (model::SDesktopHistogramTest{true, 4000}));
    EXPECT_EQ(h.less, (model::SDesktopHistogramTest{false, 12.25f}));
    EXPECT_EQ(h.equal, (model::SDesktopHistogramTest{true, -1}));
    EXPECT_EQ(h.notEqual, (model::SDesktopHistogramTest{true, 4000}));
    ASSERT_EQ(record.laps.size(), 2u);
    EXPECT_EQ(record.laps[1].lapId, 2);
    EXPECT_EQ(record.laps[1].channels, std::vector<std::string>{"Air"});

    std::vector<model::SDesktopDocument> read;
    std::string error;
    ASSERT_TRUE(model::CDesktopFile::Decode(model::CDesktopFile::Encode({record}), read, &error)) << error;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].histogram, h);
    EXPECT_EQ(read[0].laps.size(), 2u);

    // Until configured, the record holds the range taken from the first lap channel.
    CHistogramDoc fresh(colours_, ui_);
    model::CDocumentView& freshView = fresh.AddView();
    ASSERT_TRUE(fresh.LoadSelection(file_, {1}, {"Air"}, &freshView));
    EXPECT_EQ(fresh.DesktopRecord().histogram.top, 200);
    EXPECT_EQ(fresh.DesktopRecord().histogram.bars, 10);
}

}  // namespace
}  // namespace kestomir::histogram
