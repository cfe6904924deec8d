// The generated gauge page script, the selection of gauges and the edit of one record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vantor/live/GeneratedScript.h"
#include "vantor/live/gauges/GaugeScript.h"
#include "vantor/live/gauges/GaugeSelection.h"

namespace vantor::live {
namespace {

// The field order follows the catalog columns: name, unit, gauge variable, value variable, range,
// value decimals, range decimals, bands, read statement, and setup statement.
SCatalogRecord Rpm() {
    return {"Engine Speed",
            "rpm",
            "gRpm",
            "vRpm",
            "0,10000",
            "0",
            "0",
            "0,8000,8000,9000,9000,10000",
            "vRpm=ReceiveData(0,2)",
            "SetRangeDecimals(gRpm,0)"};
}

// This record differs from Rpm in having one value decimal, a read scaled down by 10, and an empty
// setup statement.
SCatalogRecord Water() {
    return {"Water Temp",
            "degC",
            "gWater",
            "vWater",
            "0,140",
            "1",
            "0",
            "0,100,100,110,110,140",
            "vWater=ReceiveData(6,2)/10",
            ""};
}

TEST(GaugeScript, ExactTextForOneRecord) {
    const std::string script = GenerateGaugeScript("Custom Engine", {"Engine Speed"}, {Rpm()});
    // Globals start as -1 for each gauge and 0 for each value. Setup creates the gauges, sets
    // their look, starts the needle at 0 and then runs the record's setup statement. Periodic
    // reads valBatt and, only above 284, runs the read statements and then the needle updates.
    // Lines end in CR LF and are indented with tabs.
    EXPECT_EQ(script,
              "gRpm = -1\r\n"
              "\r\n"
              "vRpm = 0\r\n"
              "\r\n"
              "function Name()\r\n"
              "\treturn \"Custom Engine\"\r\n"
              "end\r\n"
              "\r\n"
              "function Setup()\r\n"
              "\r\n"
              "\tgRpm = NewGauge()\r\n"
              "\r\n"
              "\tSetName(gRpm, \"Engine Speed\")\r\n"
              "\tSetUnit(gRpm, \"rpm\")\r\n"
              "\tSetRange(gRpm, 0,10000)\r\n"
              "\tSetValueDecimals(gRpm,0)\r\n"
              "\tSetRangeDecimals(gRpm,0)\r\n"
              "\tSetRanges(gRpm,0,8000,8000,9000,9000,10000)\r\n"
              "\tUpdateNeedle(gRpm,0)\r\n"
              "\tSetRangeDecimals(gRpm,0)\r\n"
              "\r\n"
              "end\r\n"
              "\r\n"
              "function Periodic()\r\n"
              "\r\n"
              "\tvalBatt=ReceiveData(64,2)\r\n"
              "\tif valBatt > 284 then\r\n"
              "\r\n"
              "\tvRpm=ReceiveData(0,2)\r\n"
              "\r\n"
              "\tUpdateNeedle(gRpm,vRpm)\r\n"
              "\r\n"
              "\tend\r\n"
              "\r\n"
              "end\r\n");
    // ScriptCompiles checks that the text loads as Lua; the second argument is the chunk name.
    EXPECT_TRUE(ScriptCompiles(script, "graph_custom.lua"));
}

TEST(GaugeScript, TwoEntriesInSelectedOrderAndUnknownNamesLeftOut) {
    // The gauges follow the selection order, not the catalog order, and a name with no record is
    // dropped without a trace.
    const std::string script =
        GenerateGaugeScript("P", {"Water Temp", "Nothing", "Engine Speed"}, {Rpm(), Water()});
    const auto water = script.find("\tgWater = NewGauge()");
    const auto rpm = script.find("\tgRpm = NewGauge()");
    ASSERT_NE(water, std::string::npos);
    ASSERT_NE(rpm, std::string::npos);
    EXPECT_LT(water, rpm);
    // All read statements come before any needle update, and the updates end right before the if's
    // closing end.
    EXPECT_NE(script.find("\tUpdateNeedle(gWater,vWater)\r\n\tUpdateNeedle(gRpm,vRpm)\r\n\r\n\tend"),
              std::string::npos);
    EXPECT_EQ(script.find("Nothing"), std::string::npos);
}

TEST(GaugeScript, QuotedTextsAreEscapedAndTheWriteIsChecked) {
    SCatalogRecord odd = Rpm();
    odd[kFieldName] = "Boost \"max\"";
    odd[kFieldUnit] = "C:\\bar\nnext";
    // The unit holds a backslash and a newline, and both must stay inside one Lua string literal.
    const std::string script = GenerateGaugeScript("Fuel \"hot\"", {"Boost \"max\""}, {odd});
    EXPECT_NE(script.find("\treturn \"Fuel \\\"hot\\\"\"\r\n"), std::string::npos);
    // The backslash is doubled and the newline becomes the \n escape.
    EXPECT_NE(script.find("SetUnit(gRpm, \"C:\\\\bar\\nnext\")"), std::string::npos);
    std::string error;
    EXPECT_TRUE(ScriptCompiles(script, "x", &error)) << error;

    const auto folder =
        std::filesystem::temp_directory_path() / ("gauge_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "graph_custom.lua";
    { std::ofstream(path) << "-- the old script\n"; }
    // A record whose pasted statement breaks the script leaves the old one in place.
    SCatalogRecord broken = Rpm();
    broken[kFieldReadStatement] = "vRpm = = 1";
    CGaugeSet none;
    // The selection is built from the catalog and an empty gauge set; Select(0) moves the first
    // available record into the selection.
    CGaugeSelection selection({broken}, none);
    selection.Select(0);
    // Save checks that the script loads before writing. When it does not, Save returns false and
    // the file is untouched.
    EXPECT_FALSE(selection.Save("Custom", path, &error));
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-- the old script\n");
    CGaugeSelection good({Rpm()}, none);
    good.Select(0);
    EXPECT_TRUE(good.Save("Custom", path, &error)) << error;
    std::filesystem::remove_all(folder);
}

TEST(GaugeSelection, PageGaugesAreSelectedAndRefreshTheirRecords) {
    CGaugeSet gauges;
    gauges.NewGauge();
    SGaugeLook& look = gauges.Gauge(0)->Look();
    look.name = "water temp";  // differs only in case: takes the entry away, matches no record
    gauges.NewGauge();
    gauges.Gauge(1)->Look().name = "Engine Speed";
    gauges.Gauge(1)->SetRange(0, 12000);
    gauges.Gauge(1)->Look().green = {0, 9000.5};
    gauges.Gauge(1)->Look().rangeDecimals = 1;
    SCatalogRecord zed = Water();
    zed[kFieldName] = "Zed";
    // Gauges already on the page are preselected in page order. A record whose name matches a
    // gauge exactly gets its range, bands and range decimals refreshed from that gauge.
    CGaugeSelection selection({zed, Water(), Rpm()}, gauges);
    // "water temp" takes the Water Temp entry out of the list even though its case differs, so
    // only Zed is left.
    EXPECT_EQ(selection.Available(), (std::vector<std::string>{"Zed"}));
    EXPECT_EQ(selection.Selected(), (std::vector<std::string>{"water temp", "Engine Speed"}));
    const SCatalogRecord& rpm = selection.Catalog()[2];
    // The refreshed numbers are written with six decimals, whatever the gauge's range decimals
    // are.
    EXPECT_EQ(rpm[kFieldRange], "0.000000,12000.000000");
    EXPECT_EQ(rpm[kFieldBands], "0.000000,9000.500000,10.000000,10.000000,10.000000,10.000000");
    EXPECT_EQ(rpm[kFieldRangeDecimals], "1");
    EXPECT_EQ(selection.Catalog()[1][kFieldRange], "0,140");  // no gauge of its exact name
    selection.Deselect(0);
    // Deselecting puts the gauge's own name at the end of the available list.
    EXPECT_EQ(selection.Available(), (std::vector<std::string>{"Zed", "water temp"}));
    selection.Select(0);
    // Select(0) takes Zed, the first available entry, and appends it.
    EXPECT_EQ(selection.Selected(), (std::vector<std::string>{"Engine Speed", "Zed"}));
    const std::string script = selection.Script("Custom");
    EXPECT_NE(script.find("SetRange(gRpm, 0.000000,12000.000000)"), std::string::npos);
    // "water temp" has no exact record, so the script holds nothing for it, while Engine Speed
    // uses the refreshed range.
    EXPECT_EQ(script.find("water"), std::string::npos);
}

TEST(GaugeEdit, ValuesFromTheRecordAndBackWithTheRangeDecimals) {
    SCatalogRecord record = Rpm();
    record[kFieldBands] = "0,100,100,120,120,150";
    // The six band numbers are read from the text. The range is not read from the record but taken
    // from the first and last band.
    SGaugeEditValues values = EditValuesFromRecord(record);
    EXPECT_TRUE(values.bandsRead);
    EXPECT_EQ(values.bands, (std::array<double, 6>{0, 100, 100, 120, 120, 150}));
    values.rangeDecimals = 1;
    // Because the bands were read, the range is rewritten from them even though the last argument
    // is false. With 1 range decimal, 0 and 150 become "0.0,150.0".
    ApplyEditValues(record, values, false);
    EXPECT_EQ(record[kFieldRange], "0.0,150.0");
    EXPECT_EQ(record[kFieldBands], "0.0,100.0,100.0,120.0,120.0,150.0");
    EXPECT_EQ(record[kFieldRangeDecimals], "1");
    values.rangeDecimals = 2;
    values.valueDecimals = 2;
    ApplyEditValues(record, values, false);
    EXPECT_EQ(record[kFieldRange], "0.00,150.00");
    EXPECT_EQ(record[kFieldValueDecimals], "2");
    values.rangeDecimals = 0;
    ApplyEditValues(record, values, false);
    // With no range decimals, the numbers are written without a point.
    EXPECT_EQ(record[kFieldRange], "0,150");
}

TEST(GaugeEdit, UnreadableBandsKeepTheRangeAndDecimalsAreClamped) {
    SCatalogRecord record = Rpm();
    // Three numbers are not six bands. A non-numeric decimals text reads as 0, and a value
    // decimals count of 9 is brought down to 2.
    record[kFieldBands] = "1,2,3";
    record[kFieldRangeDecimals] = "%s%n";
    record[kFieldValueDecimals] = "9";
    SGaugeEditValues values = EditValuesFromRecord(record);
    EXPECT_FALSE(values.bandsRead);
    EXPECT_EQ(values.bands, (std::array<double, 6>{}));
    EXPECT_EQ(values.rangeDecimals, 0);
    EXPECT_EQ(values.valueDecimals, 2);
    // When the bands were not read and the user did not set them, the range and bands texts stay
    // as stored.
    ApplyEditValues(record, values, false);
    EXPECT_EQ(record[kFieldRange], "0,10000");
    EXPECT_EQ(record[kFieldBands], "1,2,3");
    // Once the user set the bands, the range follows them.
    values.bands = {5, 6, 7, 8, 9, 10};
    ApplyEditValues(record, values, true);
    EXPECT_EQ(record[kFieldRange], "5,10");
    // One decimal gives a step of 0.1, while "1 " with its trailing blank gives a step of 1.
    // Display decimals are capped at 15, and a non-numeric text gives 0.
    EXPECT_EQ(BandSpinStep("1"), 0.1);
    EXPECT_EQ(BandSpinStep("1 "), 1.0);
    EXPECT_EQ(BandDisplayDecimals("%s%s%s"), 0);
    EXPECT_EQ(BandDisplayDecimals("99"), 15);
    EXPECT_EQ(BandDisplayDecimals("2"), 2);
}

}  // namespace
}  // namespace vantor::live
