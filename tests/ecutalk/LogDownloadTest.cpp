// Copying the box's log files: the wire sequences against the simulated box and its faults, and the
// rules for names, sizes, the data folder, files moved aside and files that never arrive whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "LogDownload.h"
#include "LogDownloadFiles.h"

namespace ecutalk::test {
namespace {

namespace fs = std::filesystem;

// Builds deterministic bytes from position and seed, so files made with different seeds differ and
// a shifted or misplaced byte shows up in a comparison.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sorts the names so that assertions compare folder contents whatever order the directory iterator
// yields them in.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Creates a fresh temporary root holding "box", the folder the simulated box serves log files
// from, and "data", the local destination, and removes the whole tree on destruction.
struct STempFolders {
    STempFolders() {
        std::string pattern = (fs::temp_directory_path() / "logdl-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer in place and creates the directory,
        // which is why a writable string is passed and not a literal.
        root = ::mkdtemp(pattern.data());
        stored = root / "box";
        data = root / "data";
        fs::create_directories(stored);
        fs::create_directories(data);
    }
    ~STempFolders() {
        // The error_code overload keeps remove_all from throwing out of the destructor when the
        // tree cannot be removed.
        std::error_code error;
        fs::remove_all(root, error);
    }
    fs::path root, stored, data;
};

// A blank box configuration whose only change is the log file folder, so the simulated box lists
// and serves whatever a test writes there.
ecusim::SBoxConfig BoxWithStorage(const fs::path& folder) {
    ecusim::SBoxConfig config = BlankBoxConfig();
    config.logFilesPath = folder.string();
    return config;
}

// STempFolders is listed first among the bases, so it is constructed before LinkFixture and stored
// already exists when the box configuration is built from it.
class LogDownload : public STempFolders, public LinkFixture {
  protected:
    // downloads is a member, so it is built after both bases; its last argument, root/docs, is the
    // fallback folder used when no log folder is set (see
    // TheDataFolderComesFromTheAnalysisSettings).
    LogDownload()
        : LinkFixture(BoxWithStorage(stored)),
          downloads(protocol, link, clock, settings, ui, (root / "docs").string()) {
        // Points the log folder setting at data, so downloads land in the temporary folder unless
        // a test changes or deletes the value.
        settings.WriteText(common::kKestomirDirectoriesKey, kLogFolderValue, data.string());
    }

    // Commands sent after the connection check's "G".
    std::vector<std::string> Commands() const {
        // Removes every "G", not only the first, so the expected sequences list only the
        // download's own commands.
        std::vector<std::string> lines = Sent();
        lines.erase(std::remove(lines.begin(), lines.end(), "G"), lines.end());
        return lines;
    }

    // True when any record is a Yes/No message; in these tests that is the question whether to
    // delete the box's files.
    bool Asked() const {
        for (const auto& r : ui.records)
            if (r.kind == common::EInteraction::Message && r.buttons == common::EButtons::YesNo) return true;
        return false;
    }

    CLogDownload downloads;
};

TEST_F(LogDownload, CopiesEveryFileInChunksAndAsksBeforeDeleting) {
    const std::string big = Pattern(10000, 1), small = Pattern(100, 2);
    WriteFile(stored / "LOG0001.dtd", big);
    WriteFile(stored / "LOG0001.dtt", small);
    // The single queued "No" answers the delete question, so the files stay on the box.
    ui.answers = {common::EAnswer::No};

    ASSERT_TRUE(downloads.DownloadAll());

    // Adjacent literals join, so "lr" "LOG0001.dtd" is the one command "lrLOG0001.dtd". The
    // 10000-byte file takes three "m" chunk requests and the 100-byte file one, and each file ends
    // with "f".
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ll", "m", "m",
                                                    "lr"
                                                    "LOG0001.dtd",
                                                    "m", "m", "m", "f",
                                                    "lr"
                                                    "LOG0001.dtt",
                                                    "m", "f"}));
    EXPECT_EQ(ReadFile(data / "LOG0001.dtd"), big);
    EXPECT_EQ(ReadFile(data / "LOG0001.dtt"), small);
    // Exactly the two copied files, so no temporary or partial file is left beside them.
    EXPECT_EQ(FolderNames(data), (std::vector<std::string>{"LOG0001.dtd", "LOG0001.dtt"}));
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"All log files have been downloaded\nDo you want to "
                                        "delete log files from the interface?"}));
    const auto* progress = ui.Last(common::EInteraction::ProgressUpdate);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->value, 100);
    EXPECT_TRUE(progress->text.starts_with("Downloading log files.. 100%, Time remaining: 0 seconds"))
        << progress->text;
    // The progress window is the first thing recorded and is closed again by the end of the run.
    EXPECT_EQ(ui.records.front().kind, common::EInteraction::ProgressOpen);
    EXPECT_EQ(ui.records.front().caption, "Downloading log files...");
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_TRUE(fs::exists(stored / "LOG0001.dtd"));  // "No" keeps them on the box
}

TEST_F(LogDownload, FlowControlIsOffFromTheOpenAnswerToTheEndOfTheFile) {
    WriteFile(stored / "a.dtd", Pattern(5000, 1));
    ui.answers = {common::EAnswer::No};
    OpenQuietly();
    ASSERT_TRUE(downloads.DownloadAll());
    const std::vector<std::string> lines = Sent();
    // Exactly two changes for the single file: one off, then one on.
    ASSERT_EQ(transport.flowControlChanges.size(), 2u);
    const auto& off = transport.flowControlChanges[0];
    const auto& on = transport.flowControlChanges[1];
    EXPECT_FALSE(off.on);
    EXPECT_TRUE(on.on);
    // Off once the open request was answered, before the first chunk is asked for; on again after
    // the last chunk, before the file is finished.
    ASSERT_GE(off.linesBefore, 1u);
    // linesBefore is the number of lines sent when the change happened, so the line just before
    // "off" is the open request for a.dtd.
    EXPECT_EQ(lines[off.linesBefore - 1], "lra.dtd");
    // The 5000-byte file takes two chunks, and both lie between the two changes.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(off.linesBefore),
                                       lines.begin() + static_cast<long>(on.linesBefore)),
              (std::vector<std::string>{"m", "m"}));
    EXPECT_EQ(lines[on.linesBefore], "f");
}

TEST_F(LogDownload, AChunkLongerThanAskedForIsNotWritten) {
    WriteFile(stored / "a.dtd", "abc");
    // Answer registers a canned reply for "m".
    Answer("m", "abc");  // and a carriage return: one byte more than the file holds
    // Three bytes are expected and four arrive, so the chunk is refused, the call returns false
    // and nothing is written into data.
    EXPECT_FALSE(downloads.DownloadFile("a.dtd", 3, data, false, 3, 0, clock.Now()));
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"looks like we got a wrong sized chunk of data", "more than 3",
                                        "Looks like we DID NOT get the full amount of data we needed"}));
    EXPECT_TRUE(FolderNames(data).empty());
}

TEST_F(LogDownload, DeletesFromTheBoxWhenTheUserSaysYes) {
    WriteFile(stored / "a.dtt", Pattern(10, 1));
    ui.answers = {common::EAnswer::Yes};

    ASSERT_TRUE(downloads.DownloadAll());

    // "lda" goes out last, and only after the Yes.
    EXPECT_EQ(Commands().back(), "lda");
    EXPECT_FALSE(fs::exists(stored / "a.dtt"));
    EXPECT_TRUE(fs::exists(data / "a.dtt"));
    const auto texts = ui.MessageTexts();
    EXPECT_EQ(texts.back(), "Deleted 1 log files");
    // The progress window closes after the delete result has been shown.
    EXPECT_EQ(ui.records.back().kind, common::EInteraction::ProgressClose);
}

TEST_F(LogDownload, SkipsFilesPresentWithTheListedSizeAndReplacesOthersKeepingTheOldAside) {
    const std::string same = Pattern(300, 1), fresh = Pattern(500, 2), edited = Pattern(480, 3);
    WriteFile(stored / "same.dtt", same);
    WriteFile(stored / "edited.dtd", fresh);
    // Same size as listed (300) but different content: only the size is compared, so the x's stay
    // and "lrsame.dtt" is never sent.
    WriteFile(data / "same.dtt", std::string(300, 'x'));  // the listed size: not asked for again
    // 480 bytes against a listed 500: the local file is moved to edited.dtd.bak1 before the fresh
    // copy takes its name.
    WriteFile(data / "edited.dtd", edited);               // another size: copied again
    ui.answers = {common::EAnswer::No};

    ASSERT_TRUE(downloads.DownloadAll());

    const auto commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "lrsame.dtt"), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "lredited.dtd"), 1);
    EXPECT_EQ(ReadFile(data / "same.dtt"), std::string(300, 'x'));
    EXPECT_EQ(ReadFile(data / "edited.dtd"), fresh);
    EXPECT_EQ(ReadFile(data / "edited.dtd.bak1"), edited);
}

TEST_F(LogDownload, EmptyBoxSaysSoAndDeletesNothing) {
    ASSERT_TRUE(downloads.DownloadAll());
    // Only the list request goes out; with no files there is no chunk request and no delete.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ll"}));
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"There are no log files on the interface"}));
    EXPECT_EQ(ui.records[ui.records.size() - 2].caption, "Download log files");
}

TEST_F(LogDownload, EscapeCancelsTheFileOnTheBoxAndLeavesNoPartialFile) {
    WriteFile(stored / "long.dtd", Pattern(20000, 1));
    // The simulated UI reports Escape once it has been polled twice, so the download stops partway
    // through the 20000-byte file.
    ui.escapeAfterPolls = 2;

    EXPECT_FALSE(downloads.DownloadAll());

    const auto commands = Commands();
    // At least four commands make the slice of the last two valid and show that the transfer had
    // begun.
    ASSERT_GE(commands.size(), 4u);
    // On cancel, "c" and then "f" are the last two commands sent to the box.
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{"c", "f"}));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "lda"), 0);
    EXPECT_TRUE(FolderNames(data).empty());
    EXPECT_EQ(ui.MessageTexts().back(), "Cancelled downloading, user cancelled or there was an error");
    EXPECT_EQ(ui.records.back().caption, "Cancelled");
    EXPECT_FALSE(Asked());
    // The box keeps the file because no "lda" was sent.
    EXPECT_TRUE(fs::exists(stored / "long.dtd"));
}

// Faults of the box while a file comes: each ends the download with failure, no file (not even a
// part of one) and no delete question.
TEST_F(LogDownload, FaultsDuringAFileLeaveNothingBehind) {
    // Each case names a fault, installs it in the box's fault plan given the box's answer count at
    // the start of the run, and gives the message that must appear among those shown.
    struct SCase {
        const char* name;
        void (*plan)(ecusim::SFaultPlan&, std::uint64_t answersSoFar);
        const char* message;
    };
    // "cut chunk" uses cutChunk.at = 2; "lost chunk" drops the answer four answers on from the
    // current count, the first chunk; "no end" and "bad end" spoil the next reply to "f", once
    // with silence and once with a wrong answer.
    const SCase cases[] = {
        {"cut chunk", [](ecusim::SFaultPlan& p, std::uint64_t) { p.cutChunk.at = 2; },
         "looks like we got a wrong sized chunk of data"},
        {"lost chunk",  // list line, end of list, open answer, then the first chunk
         [](ecusim::SFaultPlan& p, std::uint64_t n) { p.drop.at = n + 4; }, "data came back as null"},
        {"no end", [](ecusim::SFaultPlan& p, std::uint64_t) { p.noFileDone.next = 1; },
         "Error with finishing a file download, no response"},
        {"bad end", [](ecusim::SFaultPlan& p, std::uint64_t) { p.badFileDone.next = 1; },
         "Error with finishing a file download"},
    };
    // 9000 bytes span several chunks, so a cut or lost chunk falls inside the file.
    WriteFile(stored / "LOG0001.dtd", Pattern(9000, 1));
    // defaultAnswer No covers any question asked, so a delete question asked in error could not
    // empty the box.
    ui.defaultAnswer = common::EAnswer::No;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.records.clear();
        // The plan is reset before each case so that faults from an earlier case cannot carry
        // over.
        box.Faults() = {};
        c.plan(box.Faults(), box.AnswerCount());
        EXPECT_FALSE(downloads.DownloadAll());
        const auto texts = ui.MessageTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
        EXPECT_EQ(texts.back(), "Cancelled downloading, user cancelled or there was an error");
        EXPECT_TRUE(FolderNames(data).empty());
        EXPECT_FALSE(Asked());
        // Flush drops whatever the faulted exchange left on the link, so it is not read as an
        // answer in the next case.
        link.Flush();
    }
    // Without faults the same file arrives.
    box.Faults() = {};
    ui.answers = {common::EAnswer::No};
    // The same file downloads whole without faults, so each failure above came from its fault.
    EXPECT_TRUE(downloads.DownloadAll());
    EXPECT_EQ(ReadFile(data / "LOG0001.dtd"), Pattern(9000, 1));
}

TEST_F(LogDownload, EveryByteValueArrivesAsSent) {
    // Twenty rounds of all 256 byte values, 5120 bytes, so zero, carriage return and every other
    // control byte must arrive unchanged across several chunks.
    std::string all;
    for (int round = 0; round < 20; ++round)
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    WriteFile(stored / "bytes.dtd", all);
    ui.answers = {common::EAnswer::No};
    ASSERT_TRUE(downloads.DownloadAll());
    EXPECT_EQ(ReadFile(data / "bytes.dtd"), all);
}

TEST_F(LogDownload, NoDeleteQuestionWhenTheListWasCut) {
    // Already copied, so the list is all that runs; the box holds one more than a download lists.
    for (std::size_t i = 0; i <= CLogDownload::kMaxListLines; ++i) {
        const std::string name = "f" + std::to_string(1000 + i);
        WriteFile(stored / name, "x");
        // Local copies at the listed size of 1 byte mean no file is fetched, and only the listing
        // runs.
        WriteFile(data / name, "x");
    }
    // The run reports false when the list was cut, even though nothing else failed.
    EXPECT_FALSE(downloads.DownloadAll());
    const auto commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "m"), 501);
    EXPECT_FALSE(Asked());
    EXPECT_EQ(ui.MessageTexts().back(),
              "The interface holds more log files than one download lists; download again to copy the "
              "rest.\nThe log files stay on the interface.");
}

TEST_F(LogDownload, NamesThatWouldLeaveTheFolderAreNotFollowed) {
    // Three list lines: a parent-relative name, an absolute path and a size too large for 32 bits.
    // All three are refused, so no "lr" is sent and the message counts 3.
    Answer("ll", "../escape.dtt\t10\r/etc/passwd\t10\rok\t99999999999999999999\rEND_OF_FILES");
    EXPECT_FALSE(downloads.DownloadAll());
    const auto commands = Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.starts_with("lr"); }),
              0);
    EXPECT_FALSE(Asked());
    // Nothing was created outside data, next to it under root.
    EXPECT_FALSE(fs::exists(root / "escape.dtt"));
    EXPECT_NE(ui.MessageTexts().back().find("3 log files have a name or size that cannot be used"),
              std::string::npos);
}

// A box whose answer to the open names another file or size: the user is warned, and the file is
// read at the size the list gave.
TEST_F(LogDownload, AnotherFileOrSizeInTheOpenAnswerIsAWarningAndTheListedSizeIsRead) {
    struct SCase {
        const char* answer;
        const char* warning;
    };
    const std::string bytes = Pattern(10, 1);
    // Every "m" gets the same 10 bytes, so the chunk matches the listed size whatever the open
    // answer says.
    box.AddHandler("m", [bytes](std::string_view) -> std::optional<ecusim::CBox::SAnswer> {
        return ecusim::CBox::SAnswer{true, bytes, true};
    });
    Answer("f", "file done");
    for (const SCase& c :
         {SCase{"b.dtt\n10", "file name discrepancy"}, SCase{"a.dtt\n11", "file size discrepancy"},
          SCase{"a.dtt", "file size discrepancy"}}) {
        SCOPED_TRACE(c.answer);
        ui.records.clear();
        transport.wire.clear();
        // Removed so that each case copies the file again instead of skipping it as present at the
        // listed size.
        fs::remove(data / "a.dtt");
        // The open answer carries the name and size on two lines; the cases give a wrong name, a
        // wrong size and no size line at all, and the last counts as a size discrepancy.
        Answer("lr", c.answer);
        // Still true: a discrepancy only warns, and the listed 10 bytes are read in one chunk.
        EXPECT_TRUE(downloads.DownloadFile("a.dtt", 10, data, false, 10, 0, clock.Now()));
        EXPECT_EQ(Commands(), (std::vector<std::string>{"lra.dtt", "m", "f"}));
        EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{c.warning}));
        EXPECT_EQ(ui.records.front().caption, "data");
        EXPECT_EQ(ReadFile(data / "a.dtt"), bytes);
    }
}

TEST_F(LogDownload, TheDataFolderComesFromTheAnalysisSettings) {
    WriteFile(stored / "a.dtt", Pattern(10, 1));
    ui.answers = {common::EAnswer::No};
    // Not set: the default folder, created.
    settings.DeleteValue(common::kKestomirDirectoriesKey, kLogFolderValue);
    ASSERT_TRUE(downloads.DownloadAll());
    EXPECT_TRUE(fs::exists(root / "docs" / "a.dtt"));

    // Set to a folder that does not exist yet: created.
    settings.WriteText(common::kKestomirDirectoriesKey, kLogFolderValue, (root / "new" / "Data").string());
    ui.answers = {common::EAnswer::No};
    ASSERT_TRUE(downloads.DownloadAll());
    EXPECT_TRUE(fs::exists(root / "new" / "Data" / "a.dtt"));

    // Not a full path: refused before anything is sent.
    settings.WriteText(common::kKestomirDirectoriesKey, kLogFolderValue, "relative/Data");
    // Cleared so that the check below covers only this call.
    transport.wire.clear();
    // A relative folder is refused before "ll", or even "G", is sent.
    EXPECT_FALSE(downloads.DownloadAll());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LogDownload, NoFolderAtAllIsAnError) {
    // Empty fallback folder; with the setting also deleted, there is no folder at all.
    CLogDownload noDefault(protocol, link, clock, settings, ui, "");
    settings.DeleteValue(common::kKestomirDirectoriesKey, kLogFolderValue);
    EXPECT_FALSE(noDefault.DownloadAll());
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"No log folder is set"}));
    EXPECT_TRUE(Sent().empty());
    // DownloadFile given an empty folder fails as well.
    EXPECT_FALSE(noDefault.DownloadFile("a.dtt", 1, "", false, 1, 0, clock.Now()));
}

TEST_F(LogDownload, DeleteAllShowsTheBoxAnswer) {
    WriteFile(stored / "a.dtt", "1");
    WriteFile(stored / "b.dtd", "2");
    // DeleteAll sends "lda" without listing first and reports the count the box answered with.
    ASSERT_TRUE(downloads.DeleteAll());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"lda"}));
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"Deleted 2 log files"}));
    EXPECT_EQ(ui.records.back().caption, "Delete log files");
    EXPECT_TRUE(FolderNames(stored).empty());
}

TEST_F(LogDownload, NoAnswerToTheListSearchesForTheBox) {
    // The box drops its next answer, the one to the list request.
    box.Faults().drop.next = 1;
    EXPECT_FALSE(downloads.DownloadAll());
    const auto texts = ui.MessageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "No response from interface!");
    // The progress window is closed again after the failure.
    EXPECT_FALSE(ui.progressOpen);
}

// The percentage is truncated, so 9 of 1000 shows 0, and at 0 percent no time is given. Half done
// with 10000 leaves 10 seconds, the same again. A zero total counts as complete: 100 percent with
// 0 seconds.
TEST(LogDownloadText, ProgressLeavesOutTheTimeAtZeroPercent) {
    EXPECT_EQ(CLogDownload::ProgressText(0, 1000, 5000), "Downloading log files.. 0%");
    EXPECT_EQ(CLogDownload::ProgressText(500, 1000, 10000),
              "Downloading log files.. 50%, Time remaining: 10 seconds");
    EXPECT_EQ(CLogDownload::ProgressText(0, 0, 0), "Downloading log files.. 100%, Time remaining: 0 seconds");
    EXPECT_EQ(CLogDownload::ProgressText(9, 1000, 100000), "Downloading log files.. 0%");
}

// Accepted names are single path components of at most 255 bytes; spaces pass, but any "..",
// either separator, a drive colon, tab, NUL or a non-ASCII byte (here a UTF-8 é) is refused.
TEST(LogDownloadFiles, BoxNamesAreLeafNamesOnly) {
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"LOG0001.dtt", true},
        {"run 3.dtd", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a..b", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:x", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"caf\xC3\xA9", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptedBoxFileName(c.name), c.accepted) << c.name;
}

// A line is a name, a tab and a decimal size. Text after the number passes when a space separates
// it, but letters right after the digits do not. The size must fit 32 bits: 4294967295 passes and
// 4294967296 fails. A sign or an empty size fails.
TEST(LogDownloadFiles, ListLinesAndSizes) {
    const auto file = ParseListLine("LOG0001.dtt\t12345 bytes, 2026-06-01");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "LOG0001.dtt");
    EXPECT_EQ(file->size, 12345u);
    EXPECT_TRUE(ParseListLine("a\t0"));
    EXPECT_FALSE(ParseListLine("no tab 12"));
    EXPECT_FALSE(ParseListLine("a\t-1"));
    EXPECT_FALSE(ParseListLine("a\t12x"));
    EXPECT_FALSE(ParseListLine("a\t"));
    EXPECT_FALSE(ParseListLine("a\t4294967296"));
    EXPECT_TRUE(ParseListLine("a\t4294967295"));
}

TEST(LogDownloadFiles, BackupNamesAreUnique) {
    STempFolders t;
    const fs::path file = t.data / "x.dtt";
    // With nothing present, the first backup name is .bak1.
    EXPECT_EQ(UniqueBackupPath(file), t.data / "x.dtt.bak1");
    WriteFile(t.data / "x.dtt.bak1", "1");
    // fs::exists follows links and calls a dangling link absent, yet the name is taken, so .bak2
    // is skipped too and .bak3 is next.
    fs::create_symlink("nowhere", t.data / "x.dtt.bak2");  // a dangling link takes its name too
    EXPECT_EQ(UniqueBackupPath(file), t.data / "x.dtt.bak3");
}

}  // namespace
}  // namespace ecutalk::test
