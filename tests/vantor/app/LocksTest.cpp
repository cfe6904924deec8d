/*
 * Tests CNamedLock, a lock kept as a file in a given folder, and CRestarter, which launches the
 * program through an injected function under the restart lock. Covers waiting up to a timeout,
 * taking over a lock left by a dead process, and that a restart keeps the lock after a launch,
 * frees it after a failed one and starts nothing while another restart runs.
 */
#include <gtest/gtest.h>

#include <QLockFile>
#include <atomic>
#include <chrono>
#include <thread>

#include "TestFolders.h"
#include "vantor/app/NamedLock.h"
#include "vantor/app/Restarter.h"

namespace vantor::app {
namespace {

using testing::CTempFolder;

TEST(NamedLockTest, SecondHolderWaitsForTheFirstAtMostItsTimeout) {
    CTempFolder temp;
    CNamedLock first(kStartupLockName, temp.Path());
    ASSERT_TRUE(first.TryLock(kStartupLockWaitMs));
    // The startup lock's file sits directly in the folder given, under this name.
    EXPECT_EQ(first.Path(), temp.Path() / "MyApp_Mutex");

    CNamedLock second(kStartupLockName, temp.Path());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.TryLock(60));
    // A 60 ms wait checked against 50 ms leaves slack for clock granularity while still proving
    // the call waited instead of failing at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(second.HeldElsewhere());

    first.Unlock();
    // With the holder gone a zero timeout is enough.
    EXPECT_TRUE(second.TryLock(0));
    EXPECT_TRUE(second.IsLocked());
}

TEST(NamedLockTest, LockLeftByADeadProcessIsTakenOver) {
    CTempFolder temp;
    // A lock file naming a process that no longer exists.
    testing::WriteText(temp / "MyApp_Mutex", "999999999\nvantor\n\n");
    CNamedLock lock(kStartupLockName, temp.Path());
    // Taken over within the startup wait instead of being treated as held.
    EXPECT_TRUE(lock.TryLock(kStartupLockWaitMs));
}

class RestarterTest : public ::testing::Test {
  protected:
    // The launch function records each program and argument list and answers launchSucceeds, so no
    // real process is started.
    CRestarter Make(bool launchSucceeds) {
        return CRestarter(temp.Path(), [this, launchSucceeds](const std::string& program,
                                                              const std::vector<std::string>& args) {
            launches.push_back({program, args});
            return launchSucceeds;
        });
    }
    CTempFolder temp;
    std::vector<std::pair<std::string, std::vector<std::string>>> launches;
};

TEST_F(RestarterTest, StartsTheProgramWithTheRestartSwitchAndKeepsTheLock) {
    CRestarter restarter = Make(true);
    EXPECT_EQ(restarter.Restart("/opt/My Tools/vantor"), ERestartResult::Started);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, "/opt/My Tools/vantor");
    EXPECT_EQ(launches[0].second, (std::vector<std::string>{"--Restart"}));
    // Held until this process ends: another restart cannot get it now.
    CNamedLock other(kRestartLockName, temp.Path());
    EXPECT_FALSE(other.TryLock(0));
}

TEST_F(RestarterTest, FailedStartReleasesTheLock) {
    CRestarter restarter = Make(false);
    EXPECT_EQ(restarter.Restart("/nowhere/vantor"), ERestartResult::StartFailed);
    CNamedLock other(kRestartLockName, temp.Path());
    EXPECT_TRUE(other.TryLock(0));
}

TEST_F(RestarterTest, RestartDuringAnotherRestartWaitsForItAndStartsNothing) {
    CNamedLock held(kRestartLockName, temp.Path());
    ASSERT_TRUE(held.TryLock(0));
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        // The flag is set before Unlock, so finding it true once Restart returns proves Restart
        // waited for this release.
        released = true;
        held.Unlock();
    });
    CRestarter restarter = Make(true);
    EXPECT_EQ(restarter.Restart("/opt/vantor"), ERestartResult::AnotherRestarting);
    EXPECT_TRUE(released);  // it waited for the other restart to end
    releaser.join();
    // Ending in AnotherRestarting, it launches nothing even though the lock became free.
    EXPECT_TRUE(launches.empty());
}

}  // namespace
}  // namespace vantor::app
