/*
 * Covers ParseCatalog, which turns catalog text into records of up to ten fields taken from quoted
 * text. It treats the first line as a header and puts each new record in front of the ones before
 * it, so the file's last record comes first. ReadCatalogFile loads kCatalogFileName from a folder,
 * treats a missing file as an empty catalog, and reports an error when the file cannot be read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vantor/live/CatalogFile.h"

namespace vantor::live {
namespace {

// Ten column names, one for each field a record holds.
const char* const kHeader =
    "\"Name\",\"Unit\",\"GaugeVar\",\"ValueVar\",\"Range\",\"Dec\",\"RDec\",\"Bands\",\"Read\",\"Setup\"\r\n";

// Builds one CRLF-ended record line: the quoted name, then the given fields, by default just a
// unit of "rpm".
std::string Record(const std::string& name, const std::string& tail = "\"rpm\"") {
    return "\"" + name + "\"," + tail + "\r\n";
}

std::vector<std::string> Names(const std::vector<SCatalogRecord>& records) {
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r[0]);
    return names;
}

// Water Temp, the later record, comes first. Its unlisted fields are empty, while commas inside
// quotes stay part of a field.
TEST(CatalogFile, ReadsEveryFieldAndPutsEachNewRecordAtTheFront) {
    const std::string file = std::string(kHeader) +
                             "\"Engine Speed\",\"rpm\",\"gRpm\",\"vRpm\",\"0,9000\",\"0\",\"0\","
                             "\"0,6000,6000,7500,7500,9000\",\"vRpm = ReceiveData(1,2)\",\"\"\r\n" +
                             Record("Water Temp", "\"C\"");
    const auto records = ParseCatalog(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0], "Water Temp");
    EXPECT_EQ(records[0][1], "C");
    EXPECT_EQ(records[0][2], "");  // fields a record lacks are empty
    const SCatalogRecord& rpm = records[1];
    EXPECT_EQ(rpm[0], "Engine Speed");
    EXPECT_EQ(rpm[3], "vRpm");
    EXPECT_EQ(rpm[4], "0,9000");
    EXPECT_EQ(rpm[7], "0,6000,6000,7500,7500,9000");
    EXPECT_EQ(rpm[8], "vRpm = ReceiveData(1,2)");
}

TEST(CatalogFile, FollowsTheCharacterRules) {
    struct SCase {
        const char* what;
        std::string file;
        std::vector<std::string> names;
        std::string unitOfFirst;
    };
    const std::vector<SCase> cases = {
        {"the first line is always a header, even a real gauge",
         Record("Lost") + Record("Kept"),
         {"Kept"},
         "rpm"},
        {"a # line without quotes is skipped",
         std::string(kHeader) + "# old gauges\r\n" + Record("A"),
         {"A"},
         "rpm"},
        {"a space after a closing quote loses that field",
         std::string(kHeader) + "\"A\" ,\"rpm\"\r\n",
         {""},
         "rpm"},
        {"text outside quotes is ignored", std::string(kHeader) + "x\"A\",y\"rpm\"\r\n", {"A"}, "rpm"},
        {"LF alone ends a record", std::string("\"h\"\n\"A\",\"u1\"\n\"B\",\"u2\"\n"), {"B", "A"}, "u2"},
        {"a last line without its end still counts", std::string(kHeader) + "\"A\",\"rpm\"", {"A"}, "rpm"},
        {"an empty file is an empty catalog", "", {}, ""},
        {"only a header is an empty catalog", kHeader, {}, ""},
    };
    // SCOPED_TRACE names the rule under test, so a failing case can be told apart from the others
    // in the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto records = ParseCatalog(c.file);
        EXPECT_EQ(Names(records), c.names);
        if (!records.empty()) {
            EXPECT_EQ(records[0][1], c.unitOfFirst);
        }
    }
}

// The line has 40 fields, but only the first ten are kept, so field 9 is still "f9". The
// 100000-byte field is cut to kMaxCatalogFieldBytes. B is records[0] because it was added last.
TEST(CatalogFile, BoundsFieldsAndTheirLength) {
    std::string line = "\"A\"";
    for (int i = 1; i < 40; ++i) line += ",\"f" + std::to_string(i) + "\"";
    const std::string longText(100000, 'x');
    const auto records =
        ParseCatalog(std::string(kHeader) + line + "\r\n" + Record("B", "\"" + longText + "\""));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][9], "f9");  // surplus fields do not overwrite the tenth
    EXPECT_EQ(records[0][1].size(), kMaxCatalogFieldBytes);
}

TEST(CatalogFile, ReadsTheFileInTheScriptFolder) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("catalog-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The list starts with one record so the test can show that reading a missing file clears it.
    std::vector<SCatalogRecord> records{SCatalogRecord{}};
    std::string error;
    EXPECT_TRUE(ReadCatalogFile(folder, records, &error)) << error;
    EXPECT_TRUE(records.empty()) << "a missing file is an empty catalog";

    std::ofstream(folder / kCatalogFileName, std::ios::binary) << kHeader << Record("A");
    EXPECT_TRUE(ReadCatalogFile(folder, records, &error)) << error;
    EXPECT_EQ(Names(records), std::vector<std::string>{"A"});

    std::filesystem::remove(folder / kCatalogFileName);
    // A directory under the catalog's name cannot be read as a file, so the call fails and gives
    // an error text.
    std::filesystem::create_directory(folder / kCatalogFileName);
    EXPECT_FALSE(ReadCatalogFile(folder, records, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantor::live
