/*
 * Checks the start-up sequence against an in-memory settings store, a scripted user-interaction
 * queue, a headless window host and a recording shell, with a real interface between them.
 * ReadSettings has to run before the folder, file and title calls, since they work from the folder
 * list it loads; PrepareFolderAndCal does both and returns the calibration path. The scripted
 * interaction answers folder, file and yes/no prompts from queues and treats an empty queue as a
 * cancel, which several tests use to end a prompt loop. Outcomes are read back from the store, the
 * interface's image and folder, the host's status texts and the shell's titles, commands and
 * reloads.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/StartupController.h"
#include "vantor/app/WindowTitles.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {
namespace {

using common::EAnswer;
using common::EInteraction;
using common::kVantorKey;
using testing::CTempFolder;

// Records what start-up asks of the main window.
class CRecordingShell final : public IShellView {
  public:
    void SetWindowTitle(const std::string& title) override { titles.push_back(title); }
    void SetCommandEnabled(int id, bool enabled) override { commands[id] = enabled; }
    // ShowNotConnected also records its own title, so Title() shows whichever title came last.
    void ShowNotConnected() override {
        ++notConnected;
        titles.push_back("Vantor - Not Connected");
    }
    void ReloadOpenPages() override { ++reloads; }
    void RebuildPageTree(const std::string& folder) override { rebuilt.push_back(folder); }

    std::string Title() const { return titles.empty() ? std::string() : titles.back(); }
    std::vector<std::string> titles;
    std::map<int, bool> commands;
    int notConnected = 0;
    int reloads = 0;
    std::vector<std::string> rebuilt;
};

class StartupControllerTest : public ::testing::Test {
  protected:
    // Filters the recorded interactions by kind, keeping their order.
    std::vector<const common::SInteractionRecord*> Records(EInteraction kind) const {
        std::vector<const common::SInteractionRecord*> out;
        for (const auto& r : ui.records)
            if (r.kind == kind) out.push_back(&r);
        return out;
    }
    // A script folder in use and a calibration file holding title.
    std::string PrepareFolderAndCal(const std::string& title) {
        const std::string folder = temp.MakeScriptFolder("scripts");
        store.WriteText(kVantorKey, "ScriptPath0", folder);
        const auto cal = temp / "cal/test.cal";
        testing::WriteBytes(cal, testing::CalibrationWithTitle(title));
        // ReadSettings picks up the ScriptPath0 written just above, so the later calls use this
        // folder.
        startup.ReadSettings();
        return cal.string();
    }

    CTempFolder temp;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    ecu::CHeadlessHost host;
    ecu::CInterface iface{store, ui, host};
    CStartupController startup{store, ui, iface, host};
    CRecordingShell shell;
};

// ---- the script folder ----

TEST_F(StartupControllerTest, FolderWithScriptsNeedsNoPrompt) {
    store.WriteText(kVantorKey, "ScriptPath0", "/somewhere/scripts");
    startup.ReadSettings();
    // The stored folder is accepted as it is: it need not exist on disk for EnsureScriptFolder to
    // succeed without a prompt. Both the controller and the interface take it up.
    EXPECT_TRUE(startup.EnsureScriptFolder());
    EXPECT_TRUE(ui.records.empty());
    EXPECT_EQ(startup.ScriptFolder(), "/somewhere/scripts");
    EXPECT_EQ(iface.ScriptFolder(), "/somewhere/scripts");
}

TEST_F(StartupControllerTest, FolderWithoutScriptsShowsTheErrorAndAsksAgain) {
    const std::string empty = (temp / "empty").string();
    std::filesystem::create_directories(empty);
    const std::string textOnly = (temp / "text").string();
    testing::WriteText(temp / "text/readme.txt", "no scripts here");
    // A directory named sub.lua is not a script, so the text folder must still be refused.
    testing::WriteText(temp / "text/sub.lua/inner.txt", "a folder named like a script is no script");
    const std::string good = temp.MakeScriptFolder("good");
    // The three folders answer three prompts in turn. Two are refused with an error each, and the
    // third is accepted and written to ScriptPath0.
    ui.folders = {empty, textOnly, good};

    startup.ReadSettings();
    ASSERT_TRUE(startup.EnsureScriptFolder());

    auto prompts = Records(EInteraction::Folder);
    ASSERT_EQ(prompts.size(), 3u);
    for (auto* p : prompts) EXPECT_EQ(p->caption, "Select a script directory");
    auto errors = Records(EInteraction::Message);
    ASSERT_EQ(errors.size(), 2u);
    for (auto* e : errors) {
        EXPECT_EQ(e->text, "\nNo LUA files in this folder, choose again\n");
        EXPECT_EQ(e->caption, "Error");
    }
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath0"), good);
    EXPECT_EQ(startup.ScriptFolder(), good);
    EXPECT_EQ(iface.ScriptFolder(), good);
}

TEST_F(StartupControllerTest, CancelledPromptEndsStartupAndWritesNothing) {
    const std::string empty = (temp / "empty").string();
    std::filesystem::create_directories(empty);
    ui.folders = {empty};  // then the queue is empty: the prompt is cancelled
    startup.ReadSettings();
    EXPECT_FALSE(startup.EnsureScriptFolder());
    // The empty folder's prompt and error are followed by a second prompt that gets no answer, so
    // the controller returns false and stores nothing.
    EXPECT_EQ(Records(EInteraction::Folder).size(), 2u);
    EXPECT_EQ(Records(EInteraction::Message).size(), 1u);
    EXPECT_FALSE(store.HasValue(kVantorKey, "ScriptPath0"));
}

TEST_F(StartupControllerTest, ScriptsAreFoundWhateverTheCaseOfTheirExtension) {
    testing::WriteText(temp / "upper/PAGE.LUA", "");
    // PAGE.LUA counts as a script, so the extension match ignores case. A missing folder or an
    // empty path has no scripts.
    EXPECT_TRUE(CStartupController::FolderHasScripts((temp / "upper").string()));
    EXPECT_FALSE(CStartupController::FolderHasScripts((temp / "missing").string()));
    EXPECT_FALSE(CStartupController::FolderHasScripts(""));
}

// ---- constants.lua, last file, command line ----

TEST_F(StartupControllerTest, ConstantsRunOnceConfigureTheMemoryAccess) {
    PrepareFolderAndCal("T");
    // The memory size is 0 until constants.lua runs, and RunConstantsOnce sets it from that
    // script.
    EXPECT_EQ(iface.MemSize(), 0u);
    startup.RunConstantsOnce();
    EXPECT_EQ(iface.MemSize(), 524288u);
}

TEST_F(StartupControllerTest, FaultyConstantsAreIgnored) {
    const std::string folder = temp.MakeScriptFolder("bad", "SetMemSize(4096)\nerror('broken')\n");
    store.WriteText(kVantorKey, "ScriptPath0", folder);
    startup.ReadSettings();
    startup.RunConstantsOnce();  // must not throw or show anything
    // The error stops the script after SetMemSize, so the size set before it is kept and no
    // message is shown.
    EXPECT_EQ(iface.MemSize(), 4096u);
    EXPECT_TRUE(Records(EInteraction::Message).empty());
}

TEST_F(StartupControllerTest, LoopingConstantsIsStoppedAndReportedAsAScriptError) {
    const std::string folder = temp.MakeScriptFolder("looping", "SetMemSize(4096)\nwhile true do end\n");
    store.WriteText(kVantorKey, "ScriptPath0", folder);
    startup.ReadSettings();
    ecu::lua::SScriptLimits limits;
    limits.instructionsPerCall = 20000;
    startup.SetScriptLimits(limits);
    EXPECT_FALSE(startup.RunConstantsOnce());
    EXPECT_EQ(iface.MemSize(), 4096u);  // what ran before the bound stays set
    ASSERT_EQ(host.statusTexts.size(), 1u);
    EXPECT_EQ(host.LastStatus().rfind("Script error in constants.lua: ", 0), 0u) << host.LastStatus();
    EXPECT_NE(host.LastStatus().find("constants.lua:2: instruction limit reached"), std::string::npos);
    EXPECT_TRUE(Records(EInteraction::Message).empty());
    // The title read runs it too, and ends the same way.
    startup.ReadCalibrationTitle();
    EXPECT_EQ(host.statusTexts.size(), 2u);
}

TEST_F(StartupControllerTest, CommandLineFileIsLoadedAndShownNotConnected) {
    const std::string cal = PrepareFolderAndCal("VANTOR TEST CAL");
    SCommandLine cmd;
    cmd.file = cal;
    // Opening the command-line file loads the image, enables Save Cal As and shows the
    // not-connected state before setting the file title, so the file title comes last.
    ASSERT_TRUE(startup.OpenCommandLineFile(cmd, shell));

    ASSERT_TRUE(iface.HasImage());
    EXPECT_EQ(iface.ImageLength(), 256u);
    EXPECT_EQ(iface.ImageData()[100], 0x5A);
    EXPECT_TRUE(shell.commands[kCmdSaveCalAs]);
    EXPECT_EQ(shell.notConnected, 1);
    EXPECT_FALSE(host.IsOnline());
    // The title is right-aligned in 32 columns: 15 letters take 32 - 15 = 17 leading spaces.
    EXPECT_EQ(shell.Title(), "Vantor - File Loaded : " + std::string(32 - 15, ' ') + "VANTOR TEST CAL");
    EXPECT_EQ(shell.reloads, 1);
}

TEST_F(StartupControllerTest, CalibrationTitleFollowsTitleOffsetAndLength) {
    const std::string folder =
        temp.MakeScriptFolder("scripts", "TITLEOFFSET = 4\nTITLELENGTH = 6\nSAVECALLENGTH = 256\n");
    store.WriteText(kVantorKey, "ScriptPath0", folder);
    const auto cal = temp / "x.cal";
    testing::WriteBytes(cal, testing::CalibrationWithTitle("ABCDEFGHIJKLMNOP"));
    startup.ReadSettings();
    ASSERT_TRUE(startup.OpenCalibrationFile(cal.string(), shell));
    EXPECT_EQ(shell.Title(), "Vantor - File Loaded : " + std::string(26, ' ') + "EFGHIJ");
}

TEST_F(StartupControllerTest, HugeTitleLengthFallsBackToTheDefault) {
    // A TITLELENGTH of 1e12 is not used and the default applies, so SHORT is padded with 27 spaces
    // to 32 columns, as in the other tests.
    const std::string folder = temp.MakeScriptFolder("scripts", "TITLELENGTH = 1e12\nSAVECALLENGTH = 256\n");
    store.WriteText(kVantorKey, "ScriptPath0", folder);
    const auto cal = temp / "x.cal";
    testing::WriteBytes(cal, testing::CalibrationWithTitle("SHORT"));
    startup.ReadSettings();
    ASSERT_TRUE(startup.OpenCalibrationFile(cal.string(), shell));
    EXPECT_EQ(shell.Title(), "Vantor - File Loaded : " + std::string(27, ' ') + "SHORT");
}

TEST_F(StartupControllerTest, MissingCommandLineFileChangesNothing) {
    PrepareFolderAndCal("T");
    SCommandLine cmd;
    cmd.file = (temp / "absent.cal").string();
    // A missing file returns false before anything is touched: no image, title, command or reload.
    EXPECT_FALSE(startup.OpenCommandLineFile(cmd, shell));
    EXPECT_FALSE(iface.HasImage());
    EXPECT_TRUE(shell.titles.empty());
    EXPECT_TRUE(shell.commands.empty());
    EXPECT_EQ(shell.reloads, 0);

    // An empty command line also returns false and, unlike OpenCalibrationFile with no path, opens
    // no file dialog.
    EXPECT_FALSE(startup.OpenCommandLineFile(SCommandLine{}, shell));
    EXPECT_TRUE(Records(EInteraction::OpenFile).empty());  // no file named: no dialog either
}

TEST_F(StartupControllerTest, OpenCommandWithoutPathAsksForTheFile) {
    const std::string cal = PrepareFolderAndCal("ASKED");
    ui.files = {cal};
    // An empty path makes OpenCalibrationFile ask for the file once, and the queued path answers
    // it.
    ASSERT_TRUE(startup.OpenCalibrationFile({}, shell));
    EXPECT_EQ(Records(EInteraction::OpenFile).size(), 1u);
    EXPECT_TRUE(iface.HasImage());
    EXPECT_EQ(shell.Title(), "Vantor - File Loaded : " + std::string(27, ' ') + "ASKED");
}

TEST_F(StartupControllerTest, LastFileIsReloadedWithoutTitleWhenEnabled) {
    const std::string cal = PrepareFolderAndCal("LAST");
    store.WriteNumber(kVantorKey, "bLASTFILE", 1);
    store.WriteText(kVantorKey, "LastFile", cal);
    startup.ReadSettings();
    // The last-file reload loads the image and enables Save Cal As, but it sets no title and
    // neither reloads nor rebuilds pages.
    ASSERT_TRUE(startup.ReloadLastFile(shell));
    EXPECT_TRUE(iface.HasImage());
    EXPECT_TRUE(shell.commands[kCmdSaveCalAs]);
    EXPECT_TRUE(shell.titles.empty());
    EXPECT_EQ(shell.reloads, 0);
    EXPECT_TRUE(shell.rebuilt.empty());
}

struct SLastFileCase {
    std::uint32_t enabled;
    bool withPath;
};

// Each parameter says whether bLASTFILE is set and whether a LastFile path is stored. Each of the
// three listed combinations must load nothing and ask nothing.
class LastFileSkippedTest : public StartupControllerTest,
                            public ::testing::WithParamInterface<SLastFileCase> {};

TEST_P(LastFileSkippedTest, NothingIsLoaded) {
    const std::string cal = PrepareFolderAndCal("LAST");
    store.WriteNumber(kVantorKey, "bLASTFILE", GetParam().enabled);
    if (GetParam().withPath) store.WriteText(kVantorKey, "LastFile", cal);
    startup.ReadSettings();
    EXPECT_FALSE(startup.ReloadLastFile(shell));
    EXPECT_FALSE(iface.HasImage());
    EXPECT_TRUE(shell.commands.empty());
    EXPECT_TRUE(ui.records.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LastFileSkippedTest,
                         ::testing::Values(SLastFileCase{1, false}, SLastFileCase{0, true},
                                           SLastFileCase{0, false}),
                         [](const auto& info) {
                             // Builds readable test names such as DisabledWithPath from the two
                             // parameter fields.
                             return std::string(info.param.enabled ? "Enabled" : "Disabled") +
                                    (info.param.withPath ? "WithPath" : "WithoutPath");
                         });

TEST_F(StartupControllerTest, UnreadableLastFileStartsWithoutCalibration) {
    PrepareFolderAndCal("T");
    store.WriteNumber(kVantorKey, "bLASTFILE", 1);
    store.WriteText(kVantorKey, "LastFile", (temp / "gone.cal").string());
    startup.ReadSettings();
    // A stored path that cannot be read ends the reload with false and no image, so start-up goes
    // on without a calibration.
    EXPECT_FALSE(startup.ReloadLastFile(shell));
    EXPECT_FALSE(iface.HasImage());
    EXPECT_TRUE(shell.commands.empty());
}

// ---- saving at exit ----

TEST_F(StartupControllerTest, UnmodifiedImageIsNotOfferedAtExit) {
    const std::string cal = PrepareFolderAndCal("T");
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, shell));
    // An image left as loaded is not offered for saving, so no save dialog appears.
    EXPECT_FALSE(startup.OfferSaveAtExit());
    EXPECT_TRUE(Records(EInteraction::SaveFile).empty());
}

TEST_F(StartupControllerTest, NoImageNothingToOffer) {
    EXPECT_FALSE(startup.OfferSaveAtExit());
    EXPECT_TRUE(ui.records.empty());
}

TEST_F(StartupControllerTest, CancellingTheExitSaveSavesNothing) {
    const std::string cal = PrepareFolderAndCal("T");
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, shell));
    iface.SetByte(100, 0x11);
    ASSERT_TRUE(iface.IsImageModified());
    // The save dialog appears once. With no file queued it is cancelled, so nothing is written and
    // the image stays marked modified.
    EXPECT_FALSE(startup.OfferSaveAtExit());
    EXPECT_EQ(Records(EInteraction::SaveFile).size(), 1u);
    EXPECT_EQ(testing::ReadBytes(cal)[100], 0x5A);  // the file on disk is untouched
    EXPECT_TRUE(iface.IsImageModified());
}

TEST_F(StartupControllerTest, ModifiedImageIsSavedWhereTheUserChooses) {
    const std::string cal = PrepareFolderAndCal("T");
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, shell));
    iface.SetByte(100, 0x11);
    const auto target = temp / "saved";  // ".cal" is appended
    ui.files = {target.string()};
    // Saving writes the 256-byte image, including the changed byte 100, and clears the modified
    // mark.
    ASSERT_TRUE(startup.OfferSaveAtExit());
    const auto saved = testing::ReadBytes(target.string() + ".cal");
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(saved[100], 0x11);
    EXPECT_FALSE(iface.IsImageModified());
}

// ---- changing the script folder ----

TEST_F(StartupControllerTest, FolderFromTheRecentListRestartsAfterTelling) {
    store.WriteText(kVantorKey, "ScriptPath0", "/a");
    store.WriteText(kVantorKey, "ScriptPath1", "/b");
    startup.ReadSettings();
    // A choice from the recent list moves /b to ScriptPath0 and shifts /a to ScriptPath1. It then
    // rebuilds the page tree, tells the user and returns true to ask for a restart.
    EXPECT_TRUE(startup.ChangeScriptFolder("/b", EFolderChoice::FromRecentList, shell));
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath0"), "/b");
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath1"), "/a");
    EXPECT_EQ(startup.ScriptFolder(), "/b");
    EXPECT_EQ(iface.ScriptFolder(), "/b");
    EXPECT_EQ(shell.rebuilt, (std::vector<std::string>{"/b"}));
    auto msgs = Records(EInteraction::Message);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0]->text, "Scripts Folder has changed, Vantor will now restart");
    EXPECT_EQ(msgs[0]->caption, "Restart App");
}

TEST_F(StartupControllerTest, ChoosingTheCurrentFolderFromTheListStillRestarts) {
    store.WriteText(kVantorKey, "ScriptPath0", "/a");
    startup.ReadSettings();
    // Choosing the folder already in use from the list still returns true.
    EXPECT_TRUE(startup.ChangeScriptFolder("/a", EFolderChoice::FromRecentList, shell));
}

TEST_F(StartupControllerTest, FolderFromTheChangeButtonTakesEffectWithoutRestart) {
    store.WriteText(kVantorKey, "ScriptPath0", "/a");
    startup.ReadSettings();
    // A folder from the Change button is put first in the same way and the tree is rebuilt, but
    // the call returns false and shows no message.
    EXPECT_FALSE(startup.ChangeScriptFolder("/new", EFolderChoice::ChangeButton, shell));
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath0"), "/new");
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath1"), "/a");
    EXPECT_EQ(shell.rebuilt, (std::vector<std::string>{"/new"}));
    EXPECT_TRUE(Records(EInteraction::Message).empty());
}

}  // namespace
}  // namespace vantor::app
