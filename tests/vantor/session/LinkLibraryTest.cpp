/*
 * These tests cover CLinkLibrary's loading, its symbol lookup and how long a held module outlives
 * it. They then check how the loaders copy a library's exported names into the interface's link
 * slots, taking the path from the DLLName setting or from an open-file dialog. The last group
 * connects a session to two test libraries: one exports Start, Stop, GetByte and GetBlock, and the
 * other lacks GetBlock. A name the library does not export leaves its slot null, and the session
 * must cope with that.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "vantor/session/LinkLibrary.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::session::testing {
namespace {

// Both test libraries come from build macros.
const std::string kMinimalLink = VANTOR_SESSION_MINIMAL_LINK;
const std::string kNoBlockLink = VANTOR_SESSION_NOBLOCK_LINK;

TEST(LinkLibrary, LoadsAndLooksUpByPlainName) {
    CLinkLibrary library;
    ASSERT_TRUE(library.Load(kMinimalLink)) << library.ErrorText();
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Path(), kMinimalLink);
    EXPECT_NE(library.Symbol("Start"), nullptr);
    EXPECT_NE(library.Symbol("GetBlock"), nullptr);
    EXPECT_EQ(library.Symbol("SetByte"), nullptr);
    // A null name yields null instead of failing.
    EXPECT_EQ(library.Symbol(nullptr), nullptr);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    // After Unload every lookup yields null.
    EXPECT_EQ(library.Symbol("Start"), nullptr);
}

TEST(LinkLibrary, AMissingFileFailsWithAReason) {
    CLinkLibrary library;
    EXPECT_FALSE(library.Load("/nonexistent/libnothing.so"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.ErrorText().empty());
    // An empty path fails as well.
    EXPECT_FALSE(library.Load(""));
}

TEST(LinkLibrary, TheModuleOutlivesTheLoaderWhileHeld) {
    std::shared_ptr<void> module;
    void* start = nullptr;
    {
        CLinkLibrary library;
        ASSERT_TRUE(library.Load(kMinimalLink));
        // Module hands out a shared handle. Holding it keeps the library mapped after the loader
        // is destroyed, so the looked-up Start address is still callable.
        module = library.Module();
        start = library.Symbol("Start");
    }
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(reinterpret_cast<ecu::LinkStartFn>(start)(0)) << "still mapped while the module is held";
}

class LinkLibraryLoading : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The slots start empty, so every non-null slot afterwards was bound by the loader.
        iface.SetLinkFunctions(ecu::SLinkFunctions{});
    }
};

TEST_F(LinkLibraryLoading, BindsExactlyTheNamesTheLibraryExports) {
    settings.WriteText(common::kVantorKey, "DLLName", kMinimalLink);
    const SLinkLoadResult result = LoadLinkLibrary(iface);
    EXPECT_TRUE(result.loaded) << result.error;
    // The four names are Start, Stop, GetByte and GetBlock.
    EXPECT_EQ(result.boundCount, 4u);
    const ecu::SLinkFunctions& link = iface.Link();
    EXPECT_NE(link.Start, nullptr);
    EXPECT_NE(link.Stop, nullptr);
    EXPECT_NE(link.GetByte, nullptr);
    EXPECT_NE(link.GetBlock, nullptr);
    EXPECT_EQ(link.SetByte, nullptr);
    EXPECT_EQ(link.GetWord, nullptr);
    EXPECT_EQ(link.SetError, nullptr);
    // A name already in the settings is used without a dialog.
    EXPECT_EQ(CountKind(common::EInteraction::OpenFile), 0);
}

TEST_F(LinkLibraryLoading, EmptyNameAsksAndCancelLeavesOfflineAndAsksAgainNextTime) {
    // With no DLLName set and no file queued in ui.files, the dialog is cancelled.
    const SLinkLoadResult result = LoadLinkLibrary(iface);
    EXPECT_FALSE(result.loaded);
    const common::SInteractionRecord* dialog = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose devuzud interface to Load");
    EXPECT_EQ(dialog->text, "Supported Files Types(*.so)");  // the record keeps the filter as its text
    // The host window is hidden once for the dialog and restored once after it.
    EXPECT_EQ(inner.hiddenForDialog, 1);
    EXPECT_EQ(inner.restoredAfterDialog, 1);
    // Cancelling stores an empty name. The value exists but is empty, which still counts as "ask",
    // so the second load shows a second dialog.
    EXPECT_TRUE(settings.HasValue(common::kVantorKey, "DLLName"));
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "DLLName"), "");
    EXPECT_EQ(ecu::CountBoundLinkFunctions(iface.Link()), 0u);

    // Offline work is unaffected, and a connect attempt fails quietly.
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_EQ(CountKind(common::EInteraction::Message), 0);

    LoadLinkLibrary(iface);
    EXPECT_EQ(CountKind(common::EInteraction::OpenFile), 2);
}

TEST_F(LinkLibraryLoading, ChosenFileIsStoredAndBound) {
    ui.files.push_back(kMinimalLink);
    EXPECT_TRUE(LoadLinkLibrary(iface).loaded);
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "DLLName"), kMinimalLink);
    EXPECT_NE(iface.Link().Start, nullptr);
}

TEST_F(LinkLibraryLoading, AFileThatWillNotLoadLeavesEverySlotEmpty) {
    // Filling the slots first shows that a failed load clears them rather than keeping the old
    // bindings.
    iface.SetLinkFunctions(fakeecu::FunctionsWithError());
    settings.WriteText(common::kVantorKey, "DLLName", folder.Path().string() + "/missing.so");
    const SLinkLoadResult result = LoadLinkLibrary(iface);
    EXPECT_FALSE(result.loaded);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ecu::CountBoundLinkFunctions(iface.Link()), 0u);
}

TEST_F(LinkLibraryLoading, LoadingAgainReplacesTheSlots) {
    ASSERT_TRUE(LoadLinkLibraryFile(iface, kMinimalLink).loaded);
    EXPECT_NE(iface.Link().GetBlock, nullptr);
    const SLinkLoadResult again = LoadLinkLibraryFile(iface, kNoBlockLink);
    ASSERT_TRUE(again.loaded);
    // The count is 3 because GetBlock is missing. Reloading sets its slot to null instead of
    // keeping the first library's pointer.
    EXPECT_EQ(again.boundCount, 3u);
    EXPECT_EQ(iface.Link().GetBlock, nullptr);
    EXPECT_NE(iface.Link().GetByte, nullptr);
}

// The session against libraries that lack most names.
class MinimalLinkSession : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // These constants set a 64 KiB memory and a 32-byte title at 0, with no password,
        // calibration table or identity functions.
        UseConstants("SetMemSize(0x10000) TITLEOFFSET = 0 TITLELENGTH = 32\n");
    }
};

TEST_F(MinimalLinkSession, ConnectsReadsAndIgnoresWrites) {
    ASSERT_TRUE(LoadLinkLibraryFile(iface, kMinimalLink).loaded);
    ASSERT_TRUE(session.ToggleConnection());
    // The title is the library's text, right-aligned to 32 characters.
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + TitleField("MINIMAL TEST LINK"));

    // The expected value is 0x100 * 7 = 0x700 cut to a byte, which is 0x00.
    EXPECT_EQ(iface.GetByte(0x100), static_cast<std::uint8_t>(0x100 * 7));
    std::uint8_t block[4] = {};
    ASSERT_TRUE(iface.GetBlock(0x30, block, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "MIN-");

    // None of these writes changes the byte, SetBlock reports failure, and the session stays
    // online.
    const std::uint8_t before = iface.GetByte(0x101);
    iface.SetByte(0x101, static_cast<std::uint8_t>(before + 1));
    iface.SetWord(0x101, 0x1234);
    iface.SetDWord(0x101, 0x12345678);
    const std::uint8_t data[2] = {1, 2};
    EXPECT_FALSE(iface.SetBlock(0x101, data, 2));
    EXPECT_EQ(iface.GetByte(0x101), before);
    EXPECT_TRUE(session.IsOnline());

    session.ToggleConnection();
    EXPECT_FALSE(session.IsOnline());
}

TEST_F(MinimalLinkSession, WithoutGetBlockConnectingEndsAtTheTitleRead) {
    ASSERT_TRUE(LoadLinkLibraryFile(iface, kNoBlockLink).loaded);
    // The title read needs GetBlock, so connecting fails with the comms message.
    EXPECT_FALSE(session.ToggleConnection());
    const common::SInteractionRecord* m = FindMessage("Comms Failure");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "No Response from ECU - Check Connections");
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

}  // namespace
}  // namespace vantor::session::testing
