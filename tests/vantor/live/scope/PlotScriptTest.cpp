// The plot library, the selection lists, the edit values and the generated scope script.
#include <gtest/gtest.h>

#include "vantor/live/GeneratedScript.h"
#include "vantor/live/scope/PlotScript.h"

namespace vantor::live {
namespace {

// Tests turn a small gauge catalog into plot records, generate the scope script from a selection,
// and drive CPlotSelection through opening, selecting, deselecting and editing. ParseCatalog reads
// the catalog text and PlotsFromCatalog turns its rows into SPlotData. GenerateScopeScript writes
// a Lua script in which each selected name takes a channel number equal to its place in the
// selection, even when no plot has that name. CPlotSelection holds the plots together with the
// Available and Selected lists, and its Script, EditValues and ApplyEdit calls work on that state.
const char* const kCatalog =
    "\"Name\",\"Unit\",\"Gauge\",\"Value\",\"Range\",\"Dec\",\"RDec\",\"Bands\",\"Read\",\"Setup\"\r\n"
    "\"Engine Speed\",\"rpm\",\"gRpm\",\"vRpm\",\"0,10000\",\"0\",\"0\",\"0,1,2,3,4,5\","
    "\"vRpm=ReceiveData(0,2)\",\"\"\r\n"
    "\"Throttle\",\"%\",\"gThr\",\"vThr\",\"0.5,99.5\",\"1\",\"0\",\"\",\"vThr=ReceiveData(2,2)/10\","
    "\"-- throttle\"\r\n"
    "\"Lambda\",\"\",\"gLam\",\"vLam\",\"0.7,1.3\",\"2\",\"0\",\"\",\"vLam=ReceiveData(18,2)/1000\",\"\"\r\n";

// Each call parses the catalog afresh, so every test gets its own list. The header row does not
// become a plot, and the three data rows come back in reverse order, which is why plots[0] is
// Lambda.
std::vector<SPlotData> Plots() { return PlotsFromCatalog(ParseCatalog(kCatalog)); }

TEST(PlotScript, PlotsTakeTheirFieldsFromTheCatalog) {
    const auto plots = Plots();
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].name, "Lambda") << "newest first";
    const SPlotData* t = FindPlot(plots, "Throttle");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->unit, "%");
    EXPECT_EQ(t->gaugeVariable, "gThr");
    EXPECT_EQ(t->valueVariable, "vThr");
    EXPECT_EQ(t->range, "0.5,99.5");
    EXPECT_EQ(t->decimals, "1");
    EXPECT_EQ(t->readStatement, "vThr=ReceiveData(2,2)/10");
    // A Lua comment in the Setup column is copied into setup() as it stands, as the exact text
    // below shows.
    EXPECT_EQ(t->setupStatement, "-- throttle");
}

TEST(PlotScript, GeneratedScriptExactText) {
    // "Missing" has no plot and writes nothing, but it still uses channel 1, so Engine Speed is
    // generated on channel 2. The quotes in the page name are escaped with backslashes inside the
    // Name() string.
    const std::string script =
        GenerateScopeScript("Custom \"Plots\"", {"Throttle", "Missing", "Engine Speed"}, Plots());
    // SetRange gets the range text, the decimals and the channel, so Engine Speed's "0,10000" and
    // "0" on channel 2 give SetRange(0,10000,0,2). An empty Setup leaves a line holding only a
    // tab. The reads and appends sit inside the valBatt check.
    const std::string expected =
        "function Name()\r\n"
        "\treturn \"Custom \\\"Plots\\\"\"\r\n"
        "end\r\n"
        "\r\n"
        "function setup()\r\n"
        "\r\n"
        "\tscope.Reset();\r\n"
        "\tscope.SetPlotColour(0x0000ff,0)\r\n"
        "\tscope.SetName(0, \"Throttle\")\r\n"
        "\tscope.SetRange(0.5,99.5,1,0)\r\n"
        "\t-- throttle\r\n"
        "\r\n"
        "\tscope.SetPlotColour(0xffffff,2)\r\n"
        "\tscope.SetName(2, \"Engine Speed\")\r\n"
        "\tscope.SetRange(0,10000,0,2)\r\n"
        "\t\r\n"
        "\r\n"
        "end\r\n"
        "\r\n"
        "function Periodic()\r\n"
        "\r\n"
        "\tvalBatt=ReceiveData(64,2)\r\n"
        "\tif valBatt > 284 then\r\n"
        "\r\n"
        "\tvThr=ReceiveData(2,2)/10\r\n"
        "\tvRpm=ReceiveData(0,2)\r\n"
        "\r\n"
        "\tscope.Append(vThr,0)\r\n"
        "\tscope.Append(vRpm,2)\r\n"
        "\r\n"
        "\tend\r\n"
        "\r\n"
        "end\r\n";
    EXPECT_EQ(script, expected);
    // The text must also pass the compile check under the scope file name.
    EXPECT_TRUE(ScriptCompiles(script, "scope_custom.lua"));
}

TEST(PlotScript, ColoursAndTheLimitOfThirtyFour) {
    std::vector<SPlotData> plots;
    std::vector<std::string> selected;
    // 36 plots are selected, but only channels 0 to 33 are generated. The colour table is indexed
    // by channel, and its entries 22 and 28 hold the same value.
    for (int i = 0; i < 36; ++i) {
        plots.push_back({"p" + std::to_string(i), "", "", "v", "0,1", "0", "", ""});
        selected.push_back("p" + std::to_string(i));
    }
    const std::string script = GenerateScopeScript("C", selected, plots);
    EXPECT_NE(script.find("\tscope.SetPlotColour(0x0000ff,0)\r\n"), std::string::npos);
    EXPECT_NE(script.find("\tscope.SetPlotColour(0x00ff00,4)\r\n"), std::string::npos);
    EXPECT_NE(script.find("\tscope.SetPlotColour(0xFF62BF,33)\r\n"), std::string::npos);
    // Neither p3 nor p33 contains "p34", so finding no "p34" shows that the 35th plot is left out.
    EXPECT_EQ(script.find("p34"), std::string::npos) << "a 35th plot is not generated";
    EXPECT_EQ(kPlotColours[22], std::string("0xFF6666"));
    EXPECT_EQ(kPlotColours[28], std::string("0xFF6666"));
}

TEST(PlotSelection, OpenMovesPageChannelsToSelectedAndRefreshesTheirPlots) {
    CPlotSelection s;
    // Each page channel is given as a name, a minimum, a maximum and one more number. All three
    // page names go to Selected. Available drops any catalog plot whose name matches a page
    // channel without regard to case, which leaves only Engine Speed.
    s.Open(Plots(), {{"throttle", 1, 2, 1}, {"Lambda", 0.5, 1.5, 2}, {"Boost", 0, 3, 1}});
    EXPECT_EQ(s.Available(), std::vector<std::string>{"Engine Speed"})
        << "case is ignored for the Available list";
    EXPECT_EQ(s.Selected(), (std::vector<std::string>{"throttle", "Lambda", "Boost"}));
    // A page channel whose name matches a plot exactly overwrites that plot's range with its own
    // limits in six-decimal form. "throttle" differs in case, so Throttle keeps its catalog range.
    EXPECT_EQ(FindPlot(s.Plots(), "Lambda")->range, "0.500000,1.500000");
    EXPECT_EQ(FindPlot(s.Plots(), "Throttle")->range, "0.5,99.5") << "refreshed only by exact name";
    // Only exact names are generated: "throttle" and "Boost" leave their channel numbers unused.
    const std::string script = s.Script("Custom");
    // Lambda is second in Selected, so it is generated on channel 1. Channel 0 (throttle) and
    // channel 2 (Boost) produce nothing.
    EXPECT_NE(script.find("scope.SetName(1, \"Lambda\")"), std::string::npos);
    EXPECT_EQ(script.find("throttle\""), std::string::npos);

    // Removing the first of three renumbers the others.
    EXPECT_TRUE(s.Select("Engine Speed"));
    EXPECT_TRUE(s.Deselect("throttle"));
    // The deselected name goes back to Available, and Engine Speed has left it.
    EXPECT_EQ(s.Available(), std::vector<std::string>{"throttle"});
    const std::string again = s.Script("Custom");
    // Selected is now Lambda, Boost, Engine Speed. Lambda drops to channel 0, Boost still holds
    // channel 1 with no output, and Engine Speed keeps channel 2.
    EXPECT_NE(again.find("scope.SetName(0, \"Lambda\")"), std::string::npos);
    EXPECT_NE(again.find("scope.SetName(2, \"Engine Speed\")"), std::string::npos);
    // Select refuses a name that Available does not offer.
    EXPECT_FALSE(s.Select("nothing"));
}

TEST(PlotSelection, EditKeepsFractionalRanges) {
    CPlotSelection s;
    s.Open(Plots(), {});
    auto edit = s.EditValues("Throttle");
    ASSERT_TRUE(edit);
    EXPECT_DOUBLE_EQ(edit->minimum, 0.5);
    EXPECT_DOUBLE_EQ(edit->maximum, 99.5);
    EXPECT_EQ(edit->decimals, 1);
    s.ApplyEdit("Throttle", *edit);
    // Applying the values unchanged still rewrites the range in six-decimal form.
    EXPECT_EQ(FindPlot(s.Plots(), "Throttle")->range, "0.500000,99.500000");
    edit->decimals = 2;
    edit->maximum = 100;
    s.ApplyEdit("Throttle", *edit);
    EXPECT_EQ(FindPlot(s.Plots(), "Throttle")->range, "0.500000,100.000000");
    EXPECT_EQ(FindPlot(s.Plots(), "Throttle")->decimals, "2");
    // EditValues gives an empty result for a name with no plot.
    EXPECT_FALSE(s.EditValues("Nope"));
    // A range that is not a number pair reads as 0 to 0, and the decimals come back as 2 rather
    // than the 9 in the record.
    SPlotData junk{"j", "", "", "", "abc", "9", "", ""};
    const SPlotEdit j = EditValuesOf(junk);
    EXPECT_EQ(j.minimum, 0);
    EXPECT_EQ(j.maximum, 0);
    EXPECT_EQ(j.decimals, 2);
}

}  // namespace
}  // namespace vantor::live
