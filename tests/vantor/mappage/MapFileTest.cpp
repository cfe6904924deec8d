// Map files and exports: the file's bytes for byte and word tables, the version and size checks that
// leave memory alone, a read failing part-way, the proposed names, and the exports' exact text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "MapTestSupport.h"
#include "common/SafeFile.h"
#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapExport.h"
#include "vantor/pages/map/MapFile.h"

using maptest::CMapFixture;
using vantor::pages::CMapExport;
using vantor::pages::CMapFile;
using vantor::pages::EMapFileResult;
namespace fakeecu = testsupport::fakeecu;

namespace {

// An 8 x 8 byte table at 0x8100 whose breakpoints start at 0x80F0.
const char* const kByteTable = R"(
function setup()
  SetRows(8) SetColumns(8) SetMapPtr(0x8100) SetMapType(BYTE) SetNumType(NT_INTEGER) SetMax(255)
end
function GetBkpt1Offset() return 0x80F0 end
)";

// A 2 x 3 word table at 0x1004 with its breakpoints at 0x1000.
const char* const kWordTable = R"(
function setup()
  SetRows(2) SetColumns(3) SetMapPtr(0x1004) SetMapType(WORD) SetNumType(NT_INTEGER) SetMax(65535)
  SetLabel("a<b") SetColour(1) SetMinRGB(0) SetMaxRGB(255)
  SetRowVal(0, 1.5) SetRowVal(1, 2) SetColumnVal(0, 10) SetColumnVal(1, 20) SetColumnText(2, "x&y")
end
function GetBkpt1Offset() return 0x1000 end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, v) return v * 10 end
)";

// The read is capped at 1 MiB; on failure EXPECT records it, and the test continues with whatever
// bytes were read.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(common::ReadWholeFile(path, bytes, 1 << 20));
    return bytes;
}

std::filesystem::path PathIn(const CMapFixture& f, const char* name) {
    return std::filesystem::path(f.dir.path().toStdString()) / name;
}

}  // namespace

TEST(MapFile, ByteTableFileHoldsVersionLengthAndTheMemoryFromTheBreakpoints) {
    CMapFixture f(kByteTable);
    f.UseImage(0x10000);
    std::vector<std::uint8_t> memory(80);
    // i x 3 + 1 gives each of the 80 bytes a distinct value from 1 to 238, so a shifted copy would
    // not match.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 3 + 1);
    f.SetImageBytes(0x80F0, memory);
    ASSERT_TRUE(f.Load());
    // The range runs from the breakpoint start to the table's end: 0x8100 + 8 x 8 - 0x80F0 = 80
    // bytes.
    const auto range = CMapFile::Range(*f.page);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->address, 0x80F0u);
    EXPECT_EQ(range->length, 80u);
    const auto path = PathIn(f, "t.map");
    ASSERT_EQ(CMapFile::Save(*f.page, path.string()), EMapFileResult::Done);
    const auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 85u);
    // The header is version byte 1 followed by the length in four bytes, least significant first
    // (80 = 0x50); the memory follows byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5),
              (std::vector<std::uint8_t>{0x01, 0x50, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 5, bytes.end()), memory);
}

TEST(MapFile, WordTableRoundTripsThroughTheWriteQueueAndReloadsThePage) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1000, {0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x01, 0x00, 0x02,
                             0x00, 0x03, 0x00});
    ASSERT_TRUE(f.Load());
    const auto path = PathIn(f, "w.map");
    ASSERT_EQ(CMapFile::Save(*f.page, path.string()), EMapFileResult::Done);
    auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 5u + 16u);  // L = 2 x 2 x 3 + 4
    EXPECT_EQ(bytes[1], 16);
    EXPECT_EQ(bytes[5], 0xAA);
    // File offsets 5 to 8 hold the four bytes at 0x1000 in front of the table, so offset 9 is the
    // table's first byte.
    EXPECT_EQ(bytes[9], 0x00);
    EXPECT_EQ(bytes[10], 0x0A);  // the first cell, most significant byte first

    // Memory changes; loading the file puts it back, through one queued block at A.
    f.SetImageBytes(0x1000, std::vector<std::uint8_t>(16, 0x11));
    // The page rereads the 0x11 bytes, so the load below has to put the saved values back.
    f.page->ReadTable();
    const int starts = f.writeTimerStarts;
    // Loading queues the whole 16-byte range as one block at 0x1000, starts the write timer once
    // and reports Loaded.
    ASSERT_EQ(CMapFile::Load(*f.page, path.string(), f.ui), EMapFileResult::Done);
    EXPECT_EQ(f.writeTimerStarts, starts + 1);
    ASSERT_EQ(f.page->WriteQueue().Size(), 1u);
    EXPECT_EQ(f.page->WriteQueue().Blocks()[0].address, 0x1000u);
    EXPECT_EQ(f.host.LastStatus(), "Loaded");
    EXPECT_EQ(f.ImageByte(0x1000), 0x11);  // nothing written before the flush
    f.page->FlushWrites();
    EXPECT_EQ(f.ImageByte(0x1000), 0xAA);
    EXPECT_EQ(f.ImageByte(0x1005), 0x0A);
    // The first cell's raw 0x000A = 10 shows as 10 / 10 = 1.0 through convertraw, so the table
    // holds the loaded values again.
    EXPECT_DOUBLE_EQ(f.page->Table().Display(0, 0), 1.0);
    // A successful load shows no message box.
    EXPECT_TRUE(f.ui.MessageTexts().empty());
}

TEST(MapFile, WrongVersionOrSizeShowsItsMessageAndLeavesMemoryUnchanged) {
    struct SCase {
        std::vector<std::uint8_t> header;
        const char* message;
        EMapFileResult result;
    };
    const SCase cases[] = {
        {{0x02, 0x50, 0, 0, 0}, CMapFile::kWrongVersionText, EMapFileResult::WrongVersion},
        {{0x01, 0x51, 0, 0, 0}, CMapFile::kWrongSizeText, EMapFileResult::WrongSize},
        // A length that would wrap a 32-bit sum is refused by comparison, never added.
        {{0x01, 0xFF, 0xFF, 0xFF, 0xFF}, CMapFile::kWrongSizeText, EMapFileResult::WrongSize},
    };
    for (const auto& c : cases) {
        CMapFixture f(kByteTable);
        f.UseImage(0x10000);
        ASSERT_TRUE(f.Load());
        std::vector<std::uint8_t> file = c.header;
        // Every file carries 81 bytes after its header, so the refusal comes from the header, not
        // from a short read.
        file.resize(5 + 81, 0x77);
        const auto path = PathIn(f, "bad.map");
        ASSERT_TRUE(common::WriteFileAtomically(path, std::span<const std::uint8_t>(file)));
        EXPECT_EQ(CMapFile::Load(*f.page, path.string(), f.ui), c.result);
        ASSERT_EQ(f.ui.MessageTexts().size(), 1u);
        EXPECT_EQ(f.ui.MessageTexts()[0], c.message);
        // A refused file queues nothing, and after a flush the range keeps its zeros instead of
        // 0x77.
        EXPECT_TRUE(f.page->WriteQueue().Empty());
        f.page->FlushWrites();
        EXPECT_EQ(f.ImageByte(0x80F0), 0);
        EXPECT_EQ(f.ImageByte(0x8100), 0);
    }
}

TEST(MapFile, ShortFileLoadsNothingWithoutAMessage) {
    CMapFixture f(kByteTable);
    f.UseImage(0x10000);
    ASSERT_TRUE(f.Load());
    // The header promises 80 bytes but only three follow, so the load ends as a file error and,
    // unlike the header checks, shows no message.
    std::vector<std::uint8_t> file{0x01, 0x50, 0, 0, 0, 1, 2, 3};
    const auto path = PathIn(f, "short.map");
    ASSERT_TRUE(common::WriteFileAtomically(path, std::span<const std::uint8_t>(file)));
    EXPECT_EQ(CMapFile::Load(*f.page, path.string(), f.ui), EMapFileResult::FileError);
    EXPECT_TRUE(f.ui.MessageTexts().empty());
    EXPECT_TRUE(f.page->WriteQueue().Empty());
}

TEST(MapFile, RangeIsRefusedWithoutAFunctionForZeroAndForBreakpointsPastTheTable) {
    // Each script has a 2 x 2 table at 0x100: the first defines no GetBkpt1Offset, the second
    // returns 0, and the last two return a start after the table's start or below zero.
    const char* const scripts[] = {
        "function setup() SetRows(2) SetColumns(2) SetMapPtr(0x100) SetMax(255) end",
        "function setup() SetRows(2) SetColumns(2) SetMapPtr(0x100) SetMax(255) end\n"
        "function GetBkpt1Offset() return 0 end",
        // A start behind the table's start would make the length wrap around.
        "function setup() SetRows(2) SetColumns(2) SetMapPtr(0x100) SetMax(255) end\n"
        "function GetBkpt1Offset() return 0x101 end",
        "function setup() SetRows(2) SetColumns(2) SetMapPtr(0x100) SetMax(255) end\n"
        "function GetBkpt1Offset() return -5 end",
    };
    for (const char* script : scripts) {
        CMapFixture f(script);
        f.UseImage();
        ASSERT_TRUE(f.Load());
        EXPECT_FALSE(CMapFile::Range(*f.page)) << script;
        const auto path = PathIn(f, "none.map");
        EXPECT_EQ(CMapFile::Save(*f.page, path.string()), EMapFileResult::Unavailable);
        // A refused range creates no file at all.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(MapFile, OnlineReadFailingPartWayWritesNothing) {
    CMapFixture f(kByteTable);
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    // 0x8120, offset by the fixture's ECU base, lies 48 bytes into the range 0x80F0 to 0x813F, so
    // the online read fails after part of the range has arrived.
    fakeecu::State().failingAddress = maptest::kEcuBase + 0x8120;
    const auto path = PathIn(f, "online.map");
    EXPECT_EQ(CMapFile::Save(*f.page, path.string()), EMapFileResult::ReadFailed);
    // A partial read leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MapFile, ProposedNamesReplaceWhatAFileNameCannotHold) {
    // Characters a file name cannot hold are replaced one for one (':' becomes '3' and '?' becomes
    // '8' here), and .map is added only where it is missing.
    EXPECT_EQ(CMapFile::ProposedFileName("Fuel: a?"), "Fuel3 a8.map");
    EXPECT_EQ(CMapFile::ProposedFileName("old.map"), "old.map");
    EXPECT_EQ(CMapFile::WithExtension("/tmp/x"), "/tmp/x.map");
}

TEST(MapFile, CommandsAskForTheFileWithTheirTitles) {
    CMapFixture f(kByteTable);
    f.UseImage(0x10000);
    ASSERT_TRUE(f.Load());
    f.page->SetTitle("Fuel:1");
    const auto path = PathIn(f, "chosen");
    // The test UI answers the next file dialog with this path, which has no extension.
    f.ui.files.push_back(path.string());
    EXPECT_EQ(CMapFile::SaveCommand(*f.page, f.ui), EMapFileResult::Done);
    const auto* record = f.ui.Last(common::EInteraction::SaveFile);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->caption, "Choose map file to save as");
    // The saved file gets .map added to the chosen name.
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".map"));
    // Group save into a folder names the file by the title.
    f.ui.folders.push_back(f.dir.path().toStdString());
    EXPECT_EQ(CMapFile::GroupSaveCommand(*f.page, f.ui), EMapFileResult::Done);
    // The title "Fuel:1" names the file, with ':' replaced by '3'.
    EXPECT_TRUE(std::filesystem::exists(PathIn(f, "Fuel31.map")));
    f.ui.folders.push_back(f.dir.path().toStdString());
    EXPECT_EQ(CMapFile::GroupLoadCommand(*f.page, f.ui), EMapFileResult::Done);
    // Group load reads that file back as one queued block.
    EXPECT_EQ(f.page->WriteQueue().Size(), 1u);
}

TEST(MapExport, CsvBlockOfATwoByThreeTable) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1004, {0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00});
    ASSERT_TRUE(f.Load());
    // A title line, then a header row of the corner (0.00) and the column values, then each row's
    // axis value and cells, all with two decimals and a comma after every field; the column that
    // has only text shows 0.00, raw 0x0100 = 256 shows as 25.6, and a blank line ends the block.
    EXPECT_EQ(CMapExport::CsvBlock(f.page->Table(), "Fuel"),
              "Fuel\n"
              "0.00,10.00,20.00,0.00,\n"
              "1.50,1.00,2.00,3.00,\n"
              "2.00,25.60,51.20,76.80,\n"
              "\n");
}

TEST(MapExport, HtmlBlockEscapesAndColoursByMagnitude) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1004, {0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00});
    ASSERT_TRUE(f.Load());
    // The title's <, & and quotes come out as entities, and the header row shows the column text
    // x&y, escaped, in place of a value.
    const std::string html = CMapExport::HtmlBlock(f.page->Table(), "A<B & \"C\"");
    const std::string expected =
        "<BR>A&lt;B &amp; &quot;C&quot;<BR>\n"
        "<table border = \"0\" cellpadding=\"2\" cellspacing=\"2\" bordercolor=\"#CCCCCC\" "
        "bgcolor=\"#999999\">\n"
        "<tr><td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\"></td>"
        "<td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\">10</td>"
        "<td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\">20</td>"
        "<td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\">x&amp;y</td></tr>\n"
        "<tr><td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\">1.5</td>"
        // 255 / (255 - 0) x |value|: scale indices 1, 2 and 3.
        "<td bordercolor=\"#0002FD\" bgcolor=\"#0002FD\">1</td>"
        "<td bordercolor=\"#0004FB\" bgcolor=\"#0004FB\">2</td>"
        "<td bordercolor=\"#0006F9\" bgcolor=\"#0006F9\">3</td></tr>\n";
    // Only the opening rows are compared exactly; the rest is checked by counting rows and cells.
    ASSERT_GE(html.size(), expected.size());
    EXPECT_EQ(html.substr(0, expected.size()), expected);
    // Three grid rows of four cells.
    std::size_t rows = 0, cells = 0;
    for (std::size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1)) ++rows;
    for (std::size_t at = html.find("<td"); at != std::string::npos; at = html.find("<td", at + 1)) ++cells;
    // One header row and two table rows, each of four cells: 3 x 4 = 12.
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cells, 12u);
    EXPECT_EQ(html.substr(html.size() - 9), "</table>\n");
}

// The export's colour index is 255 / max(MaxRGB - MinRGB, 1) x |value|: the value's magnitude on the
// page's own colour range, not its distance from the lowest value as in the grid.
TEST(MapExport, HtmlCellColourComesFromTheMagnitudeOnTheColourRange) {
    const char* const script = R"(
function setup()
  SetRows(1) SetColumns(4) SetMapPtr(0x1004) SetMapType(BYTE) SetNumType(NT_INTEGER) SetMax(255)
  SetColour(1) SetMinRGB(100) SetMaxRGB(200)
end
function convertraw(mode, raw) return raw - 50 end
function convertcooked(mode, v) return v + 50 end
)";
    CMapFixture f(script);
    f.UseImage();
    // Values -40, 10, 150 and 0.
    f.SetImageBytes(0x1004, {10, 60, 200, 50});
    ASSERT_TRUE(f.Load());
    const std::string html = CMapExport::HtmlBlock(f.page->Table(), "T");
    // The expected colour is built from the same scale index, so the test checks the index, not
    // the palette.
    const auto hex = [](int index) {
        const std::uint32_t c = vantor::pages::MapScaleColour(index);
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", vantor::pages::ColourRed(c),
                      vantor::pages::ColourGreen(c), vantor::pages::ColourBlue(c));
        return std::string(text);
    };
    const struct {
        const char* shown;
        int index;
    } cases[] = {{"-40", 102}, {"10", 25}, {"150", 255}, {"0", 0}};
    for (const auto& c : cases) {
        const std::string cell =
            "<td bordercolor=\"" + hex(c.index) + "\" bgcolor=\"" + hex(c.index) + "\">" + c.shown + "</td>";
        EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
    }
}

TEST(MapExport, WritesBothFilesIntoTheChosenFolderAndReloads) {
    CMapFixture f(kWordTable);
    f.UseImage();
    ASSERT_TRUE(f.Load());
    f.page->SetTitle("Fuel");
    f.ui.folders.push_back(f.dir.path().toStdString());
    // The command asks for a folder, writes maps.csv and maps.html into it, and returns 2 for the
    // two files.
    EXPECT_EQ(CMapExport::ExportCommand(*f.page, f.ui), 2);
    std::vector<std::uint8_t> csv;
    ASSERT_TRUE(common::ReadWholeFile(PathIn(f, "maps.csv"), csv, 1 << 20));
    // The CSV file starts with the block for the page's title.
    EXPECT_EQ(std::string(csv.begin(), csv.end()).substr(0, 5), "Fuel\n");
    std::vector<std::uint8_t> html;
    ASSERT_TRUE(common::ReadWholeFile(PathIn(f, "maps.html"), html, 1 << 20));
    const std::string text(html.begin(), html.end());
    EXPECT_EQ(text.substr(0, 6), "<html>");
    // The HTML file is a whole document with a black page background, wrapped around the table
    // blocks.
    EXPECT_NE(text.find("background-color: #000000"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "</html>\n");
}
