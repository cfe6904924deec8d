// One copy per session: a second start hands its file to the first and ends; SIGTERM ends the program as
// Exit does, with its settings written. These run the built program as a separate process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <fstream>

#include "TestRecordings.h"
#include "kestomir/app/SingleInstance.h"

namespace {

using kestomir::app::CSingleInstance;

// Each test gets a fresh temporary folder with runtime, config, home and Data subfolders. Start
// points the started program at them through its environment, so the socket and the settings files
// it writes land inside that folder.
class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"runtime", "config", "home", "Data"})
            std::filesystem::create_directories(folder / name);
        ::chmod((folder / "runtime").c_str(), 0700);
        // The in-process CSingleInstance is given this path, and the third test waits for a file
        // to appear here. The test process and the started program must meet at the same path: the
        // runtime folder, a fixed name and the user id.
        socket = QString::fromStdString((folder / "runtime").string()) + "/KestomirMainWndClass-" +
                 QString::number(::getuid());
    }
    // Starts the program without waiting for it. The offscreen platform lets it run without a
    // display. Its runtime, config and home folders are the fixture's, and the Data folder is
    // reachable from the working directory. The process goes into processes, which owns it, and
    // TearDown ends it.
    QProcess* Start(const QStringList& args) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "runtime").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
        env.insert("HOME", QString::fromStdString((folder / "home").string()));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        p->start(KESTOMIR_PROGRAM, args);
        processes.emplace_back(p);
        return p;
    }
    // Runs the event loop until done() or the deadline.
    static bool RunUntil(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Kills any copy a failed test left running, so it cannot hold the socket into the next test.
    // The unique_ptr then deletes each QProcess.
    void TearDown() override {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    kestomir::testing::CTempFolder folder;
    QString socket;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// The test process itself is the first copy. The started program is the second copy: it must exit
// 0 and pass its file argument to onHandOver.
TEST_F(SingleInstance, ASecondStartHandsItsFileToTheFirstAndEnds) {
    CSingleInstance first(socket);
    // Sentinel that cannot be a real path, so the wait below can tell that the hand-over arrived.
    QString received = "(nothing)";
    first.onHandOver = [&](const QString& file) { received = file; };
    ASSERT_EQ(first.Start({}), CSingleInstance::ERole::Primary);
    const QString file = QString::fromStdString((folder / "Data" / "alpha.dtt").string());
    QProcess* second = Start({file});
    ASSERT_TRUE(RunUntil([&] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    // The file can reach this process after the second copy has already ended, so the event loop
    // keeps running for up to 5 s.
    ASSERT_TRUE(RunUntil([&] { return received != "(nothing)"; }, 5000));
    EXPECT_EQ(received, file);
}

TEST_F(SingleInstance, ASocketLeftByADeadCopyIsTakenOver) {
    // A plain file at the socket path stands for one left behind by a copy that died.
    std::ofstream(socket.toStdString()) << "stale";
    CSingleInstance first(socket);
    EXPECT_EQ(first.Start({}, 500), CSingleInstance::ERole::Primary);
    CSingleInstance second(socket);
    // The second object in the same process finds the first listening, so it hands over instead of
    // taking over.
    EXPECT_EQ(second.Start({}, 500), CSingleInstance::ERole::HandedOver);
}

TEST_F(SingleInstance, SigtermEndsTheProgramAsExitDoesWithItsSettingsWritten) {
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "Data" / "alpha"));
    QProcess* first = Start({});
    // The socket appearing means the first copy has become the primary and is listening.
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(socket.toStdString()); }))
        << first->readAllStandardError().toStdString();
    // The second copy's folder reaches the first, which makes it the data folder.
    QProcess* second = Start({QString::fromStdString((folder / "Data").string())});
    ASSERT_TRUE(RunUntil([&] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_EQ(first->state(), QProcess::Running);
    RunUntil([] { return false; }, 500);  // the first copy takes the hand-over
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(RunUntil([&] { return first->state() == QProcess::NotRunning; }))
        << "a question would keep the program running";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    // The path follows XDG_CONFIG_HOME set in Start. Directories/Data must hold the folder handed
    // over by the second copy, which proves the hand-over was applied and then saved on SIGTERM.
    QSettings conf(QString::fromStdString((folder / "config" / "Morvane Ltd" / "Kestomir.conf").string()),
                   QSettings::IniFormat);
    EXPECT_EQ(conf.value("Directories/Data").toString().toStdString(), (folder / "Data").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "config" / "Kestomir" / "Config" / "settings.cfg"));
}

}  // namespace
