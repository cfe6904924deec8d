// vantor-cli check-update against a local HTTP server, with its own settings and cache folders.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "UpdateTestSupport.h"

namespace vantor::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// exitCode stays -1 when the process timed out or did not exit normally.
struct SRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class UpdateCliTest : public ::testing::Test {
  protected:
    // installer is the path the command line program downloads to when XDG_CACHE_HOME points at
    // root/cache, which Run sets.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root = fs::path(temp_.path().toStdString());
        site = root / "site";
        fs::create_directories(site);
        server = std::make_unique<CUpdateServer>(EServerKind::Http, site);
        installer = root / "cache" / "Vantor" / "update" / "Vantor_Setup.exe";
    }

    // The settings vantor-cli reads: "$XDG_CONFIG_HOME/Morvane Ltd/Vantor2.conf".
    void SetSetting(const QString& name, const std::string& value) {
        // The file is written when conf goes out of scope at the end of this function, so the
        // setting is on disk before the next Run.
        QSettings conf(QString::fromStdString((root / "config" / "Morvane Ltd" / "Vantor2.conf").string()),
                       QSettings::IniFormat);
        conf.setValue(name, QString::fromStdString(value));
    }

    void Publish(const std::string& version, const std::string& bytes) {
        WriteFile(site / "update.txt", version);
        WriteFile(site / "Vantor_Setup.exe", bytes);
        WriteFile(site / "Vantor_Setup.exe.sig", key.Sign(bytes));
    }

    // Both XDG folders point into the temporary folder, so the program reads only the settings
    // written by SetSetting and downloads only into the test's cache. Each call runs
    // "check-update" followed by args.
    SRun Run(const std::vector<std::string>& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        env.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
        p.setProcessEnvironment(env);
        QStringList arguments{"check-update"};
        for (const std::string& a : args) arguments << QString::fromStdString(a);
        p.start(VANTOR_CLI_PATH, arguments);
        SRun r;
        // After 60 s the process is killed and the result keeps exitCode -1 with empty output, so
        // the test fails instead of hanging.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash counts as -1, just like a timeout.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    QTemporaryDir temp_;
    fs::path root;
    fs::path site;
    fs::path installer;
    CSigningKey key;
    std::unique_ptr<CUpdateServer> server;
};

// With no --url the location comes from the UpdateURL setting. The last line gives the result
// number followed by its text.
TEST_F(UpdateCliTest, ASameVersionPrintsNoNewerVersion) {
    WriteFile(site / "update.txt", "2.7\n");
    SetSetting("UpdateURL", server->BaseUrl());
    const SRun r = Run({"--own-version", "2.7"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "server version: 2.7\nown version: 2.7\nresult: 6 no newer version\n");
}

// With --no the program shows the command it would run but downloads nothing, and the question
// itself goes to standard error.
TEST_F(UpdateCliTest, DecliningShowsWhatWouldRunAndDownloadsNothing) {
    Publish("2.7.0.1", "installer");
    const SRun r = Run({"--url", server->BaseUrl(), "--own-version", "2.7", "--no"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "server version: 2.7.0.1\nown version: 2.7\nwould run: " + installer.string() +
                         " /SILENT\nresult: 7 declined\n");
    EXPECT_NE(r.err.find("Proceed with the update?"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(installer));
    // Without an answer the offer is declined as well.
    EXPECT_EQ(Run({"--url", server->BaseUrl(), "--own-version", "2.7"}).out, r.out);
}

TEST_F(UpdateCliTest, AcceptingDownloadsChecksAndStartsTheInstaller) {
    const fs::path record = root / "started.txt";
    Publish("3.0", StandInInstaller(record));
    SetSetting("UpdatePublisherKey", key.PublicKeyText());
    const SRun r = Run({"--url", server->BaseUrl(), "--own-version", "2.7", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "server version: 3.0\nown version: 2.7\nrun: " + installer.string() +
                         " /SILENT\nresult: 0 installer started\n");
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{installer.string(), "/SILENT"}));
}

TEST_F(UpdateCliTest, AnUntrustedInstallerIsDeletedAndNotStarted) {
    const fs::path record = root / "started.txt";
    Publish("3.0", StandInInstaller(record));
    // No publisher key is set.
    SRun r = Run({"--url", server->BaseUrl(), "--own-version", "2.7", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("result: 4 download failed or not trusted\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("UpdatePublisherKey"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(installer));

    const CSigningKey stranger;
    SetSetting("UpdatePublisherKey", stranger.PublicKeyText());
    r = Run({"--url", server->BaseUrl(), "--own-version", "2.7", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("result: 4 "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("signature"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(installer));
    EXPECT_FALSE(fs::exists(record));
}

// Exit status 1 is for failed checks, 2 for usage errors (both --yes and --no, --url with no
// value, an unknown option), 0 for --help. rfind at position 0 tests whether the usage text begins
// standard output.
TEST_F(UpdateCliTest, FailuresAndUsageErrorsHaveTheirOwnStatus) {
    SRun r = Run({"--own-version", "2.7"});  // no UpdateURL
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("result: 2 request failed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("UpdateURL"), std::string::npos) << r.err;

    WriteFile(site / "update.txt", "3.0");
    r = Run({"--url", server->BaseUrl(), "--own-version", "two"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("result: 5 own version unreadable\n"), std::string::npos) << r.out;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--yes", "--no"}, std::vector<std::string>{"--url"},
          std::vector<std::string>{"--force"}}) {
        r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("usage: vantor-cli check-update"), std::string::npos);
    }
    r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: vantor-cli check-update", 0), 0u);
}

}  // namespace
}  // namespace vantor::update
