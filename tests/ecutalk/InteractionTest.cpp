// The library-wide link object sends its messages where the host wants them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "LinkInstance.h"

namespace ecutalk {
namespace {

class InteractionTest : public ::testing::Test {
  protected:
    // Each test gets its own folder under the temporary directory, named by process id, and
    // XDG_CONFIG_HOME points there so the link object reads its settings from that folder and not
    // from the user's.
    void SetUp() override {
        // A fresh settings folder: the link object reads its settings from there.
        dir = std::filesystem::temp_directory_path() / ("ecutalk-ui-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        // Clears any injected interaction so the library-wide link object keeps no pointer to a
        // scripted object that was local to a test that has ended.
        SetUserInteraction(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(InteractionTest, InjectedInteractionReceivesTheLinksMessagesUntilRemoved) {
    common::CScriptedInteraction ui;
    SetUserInteraction(&ui);
    EXPECT_FALSE(TheLink().Interaction().UsesQtWindows());
    TheLink().Interaction().ShowWait("Searching For CAN Interface", "Please Wait, Testing ttyS9");
    TheLink().Interaction().Message("CAN interface not found!", "ERROR", common::EButtons::Ok,
                                    common::EIcon::Error);
    // Once removed, the link falls back to writing "TITLE: text" on standard error. The scripted
    // object receives nothing further, so its record holds only the one message sent before this
    // line.
    SetUserInteraction(nullptr);
    ::testing::internal::CaptureStderr();
    TheLink().Interaction().Message("after", "ERROR", common::EButtons::Ok, common::EIcon::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: after\n");
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"CAN interface not found!"});
    ASSERT_NE(ui.Last(common::EInteraction::WaitShow), nullptr);
    EXPECT_EQ(ui.Last(common::EInteraction::WaitShow)->text, "Please Wait, Testing ttyS9");
}

TEST_F(InteractionTest, ConsoleHostGetsMessagesOnStandardError) {
    CHostInteraction host;
    EXPECT_FALSE(host.UsesQtWindows());
    ::testing::internal::CaptureStderr();
    host.Message("CAN interface not found!", "ERROR", common::EButtons::Ok, common::EIcon::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: CAN interface not found!\n");
}

TEST_F(InteractionTest, GuiHostGetsQtWindows) {
    int argc = 1;
    char name[] = "ecutalk_tests";
    char* argv[] = {name, nullptr};
    // The host is made before the application and outlives it. It answers UsesQtWindows true only
    // while the QApplication exists, as the checks inside and after the block show, so the same
    // object can switch from windows to console.
    CHostInteraction host;
    {
        QApplication app(argc, argv);
        EXPECT_TRUE(host.UsesQtWindows());
        host.ShowWait("Searching For CAN Interface", "Please Wait, Testing x");
        host.HideWait();
    }
    EXPECT_FALSE(host.UsesQtWindows());
}

}  // namespace
}  // namespace ecutalk
