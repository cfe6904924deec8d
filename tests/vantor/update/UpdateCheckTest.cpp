// The whole check against a local HTTP and a local FTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "UpdateTestSupport.h"
#include "common/UserInteraction.h"
#include "vantor/update/InstallerLauncher.h"
#include "vantor/update/UpdateCheck.h"

namespace vantor::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Records what the check showed, in order (a hide of a hidden window shows nothing).
class CRecordingView final : public IUpdateView {
  public:
    // Appends "checking" on every call and marks the window as shown, so HideChecking can tell
    // whether there is anything to hide.
    void ShowChecking() override {
        events.push_back("checking");
        checking = true;
    }
    // Adds "checked" only after a show, so a second hide, or a hide with no show before it, leaves
    // the event list as it was; the tests compare whole event lists and depend on this.
    void HideChecking() override {
        if (checking) events.push_back("checked");
        checking = false;
    }
    void OpenDownload() override { events.push_back("download"); }
    // Each progress report is kept in order; the download test requires the last one to equal the
    // installer's full size.
    void ShowDownloaded(std::int64_t bytes) override { counts.push_back(bytes); }
    void CloseDownload() override { events.push_back("downloaded"); }
    std::vector<std::string> events;
    std::vector<std::int64_t> counts;
    bool checking = false;
};

// Builds the same bytes every time for a given size, so a signature over Installer(n) matches only
// Installer(n); for example byte 7 is (7 * 131 + 7 / 7) & 0xFF = 918 & 255 = 150.
std::string Installer(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

// Parameterised on the server kind, so every TEST_P of this fixture runs once against the HTTP
// server and once against the FTP server.
class UpdateCheckTest : public ::testing::TestWithParam<EServerKind> {
  protected:
    // The cache folder is only named here and never created, so a test can show that a check which
    // downloads nothing also creates no folder. The server has to start before baseUrl is set,
    // because BaseUrl needs the port the server reports.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        site = fs::path(temp_.path().toStdString()) / "site";
        cache = fs::path(temp_.path().toStdString()) / "cache" / "Vantor" / "update";
        fs::create_directories(site);
        server = std::make_unique<CUpdateServer>(GetParam(), site);
        options.baseUrl = server->BaseUrl();
        options.ownVersion = "2.7";
        options.publisherKey = key.PublicKeyText();
        options.downloadFolder = cache;
    }

    // The server offers version with a signed installer.
    void Publish(const std::string& version, const std::string& installer) {
        // Overwrites all three files, and signs with the fixture key whose public text SetUp put
        // in options.publisherKey, so a published installer passes the signature check unless a
        // test changes one of them.
        WriteFile(site / "update.txt", version);
        WriteFile(site / "Vantor_Setup.exe", installer);
        WriteFile(site / "Vantor_Setup.exe.sig", key.Sign(installer));
    }

    // A new CUpdateCheck for each call, but ui and view are shared, so recorded messages and view
    // events build up over all the checks in one test.
    SUpdateOutcome Check() {
        CUpdateCheck check(ui, view);
        return check.Run(options);
    }

    // Any recorded message counts as having been asked, because the only message a check shows is
    // the update question.
    bool Asked() const { return ui.Last(common::EInteraction::Message) != nullptr; }
    bool InstallerLeft() const { return fs::exists(cache / "Vantor_Setup.exe"); }

    QTemporaryDir temp_;
    fs::path site;
    fs::path cache;
    CSigningKey key;
    std::unique_ptr<CUpdateServer> server;
    SUpdateOptions options;
    common::CScriptedInteraction ui;
    CRecordingView view;
};

TEST_P(UpdateCheckTest, ASameOrOlderVersionIsNoUpdateAndAsksNothing) {
    for (const char* version : {"2.7", "2.7.0.0", "2.6.9.9", "2.7\n", "1"}) {
        Publish(version, Installer(1000));
        ui.records.clear();
        const SUpdateOutcome o = Check();
        EXPECT_EQ(o.result, EUpdateResult::NoNewerVersion) << version;
        EXPECT_EQ(o.detail, EUpdateDetail::VersionNotNewer) << version;
        EXPECT_FALSE(Asked()) << version;
    }
    EXPECT_FALSE(fs::exists(cache));
}

// Each text is rejected while being read: five parts, a letter, an empty part, two trailing
// newlines, a leading space. The result is the same as for an older version and only the detail
// tells the two cases apart.
TEST_P(UpdateCheckTest, AnInvalidVersionTextIsNoUpdateButNotNoNewerVersion) {
    for (const char* version : {"2.7.0.1.5", "2.7a", "2..8", "3.0\n\n", " 3.0"}) {
        Publish(version, Installer(1000));
        const SUpdateOutcome o = Check();
        EXPECT_EQ(o.result, EUpdateResult::NoNewerVersion) << version;
        EXPECT_EQ(o.detail, EUpdateDetail::VersionInvalid) << version;
    }
    EXPECT_FALSE(Asked());
}

// An empty version file is a reply with no version in it, but a missing file is a failed request,
// and its error has to name the file.
TEST_P(UpdateCheckTest, AnEmptyOrMissingVersionFileEndsTheCheck) {
    WriteFile(site / "update.txt", "");
    EXPECT_EQ(Check().result, EUpdateResult::NoVersionData);
    fs::remove(site / "update.txt");
    const SUpdateOutcome missing = Check();
    EXPECT_EQ(missing.result, EUpdateResult::RequestFailed);
    EXPECT_NE(missing.error.find("update.txt"), std::string::npos) << missing.error;
    EXPECT_FALSE(Asked());
}

// The server offers a newer version, so only an own version that cannot be read can end these
// checks.
TEST_P(UpdateCheckTest, AnUnreadableOwnVersionEndsTheCheck) {
    Publish("2.7.0.1", Installer(10));
    for (const char* own : {"", "2.x", "2..7"}) {
        options.ownVersion = own;
        EXPECT_EQ(Check().result, EUpdateResult::OwnVersionUnreadable) << own;
    }
}

// The trailing newline is stripped from the reported server version. Answering No must not create
// the cache folder and must not open the download window, which leaves only the checking events.
TEST_P(UpdateCheckTest, ANewerFourPartVersionIsOfferedAndDecliningWritesNothing) {
    Publish("2.7.0.1\n", Installer(5000));
    ui.answers = {common::EAnswer::No};
    const SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::Declined);
    EXPECT_EQ(o.serverVersion, "2.7.0.1");
    const auto* question = ui.Last(common::EInteraction::Message);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text, "An update of Vantor is now available. Proceed with the update?");
    EXPECT_EQ(question->caption, "Update is available");
    EXPECT_EQ(question->buttons, common::EButtons::YesNo);
    EXPECT_EQ(question->icon, common::EIcon::Question);
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_EQ(view.events, (std::vector<std::string>{"checking", "checked"}));
}

// A version file with no installer beside it fails before anything is asked, so the installer's
// presence is checked ahead of the question.
TEST_P(UpdateCheckTest, AMissingInstallerEndsTheCheckBeforeTheQuestion) {
    WriteFile(site / "update.txt", "3.0");
    EXPECT_EQ(Check().result, EUpdateResult::RequestFailed);
    EXPECT_FALSE(Asked());
}

// The padding makes the installer much larger than one transfer block, so progress is reported
// several times and the final count can be checked against the whole size.
TEST_P(UpdateCheckTest, TheInstallerIsDownloadedPrivatelyCheckedAndStartedWithItsArguments) {
    const fs::path record = fs::path(temp_.path().toStdString()) / "started.txt";
    std::string installer = StandInInstaller(record);
    installer += "# " + std::string(300000, 'x') + "\n";  // many blocks
    Publish("2.8", installer);
    ui.answers = {common::EAnswer::Yes};
    const SUpdateOutcome o = Check();
    ASSERT_EQ(o.result, EUpdateResult::InstallerReady) << o.error;
    ASSERT_TRUE(o.installer);

    const fs::path file = cache / "Vantor_Setup.exe";
    EXPECT_EQ(o.installer->program, file.string());
    EXPECT_EQ(o.installer->arguments, (std::vector<std::string>{"/SILENT"}));
    EXPECT_EQ(ReadFile(file), installer);
    // Both the installer and its folder must have mode 0700, with no access for group or others.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(view.events, (std::vector<std::string>{"checking", "checked", "download", "downloaded"}));
    ASSERT_FALSE(view.counts.empty());
    EXPECT_EQ(view.counts.back(), static_cast<std::int64_t>(installer.size()));

    std::string error;
    ASSERT_TRUE(StartInstaller(*o.installer, &error)) << error;
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{file.string(), "/SILENT"}));
}

// The signature covers Installer(20001), one byte longer than the published Installer(20000), so
// it does not match.
TEST_P(UpdateCheckTest, ABadSignatureDeletesTheInstaller) {
    Publish("3.0", Installer(20000));
    WriteFile(site / "Vantor_Setup.exe.sig", key.Sign(Installer(20001)));
    ui.answers = {common::EAnswer::Yes};
    const SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::DownloadFailed);
    EXPECT_EQ(o.detail, EUpdateDetail::SignatureInvalid);
    EXPECT_FALSE(o.installer);
    EXPECT_FALSE(InstallerLeft());
}

// A valid signature made with a key other than the configured publisher key has to be rejected as
// well.
TEST_P(UpdateCheckTest, AnotherPublishersSignatureDeletesTheInstaller) {
    const std::string installer = Installer(20000);
    Publish("3.0", installer);
    const CSigningKey stranger;
    WriteFile(site / "Vantor_Setup.exe.sig", stranger.Sign(installer));
    ui.answers = {common::EAnswer::Yes};
    EXPECT_EQ(Check().detail, EUpdateDetail::SignatureInvalid);
    EXPECT_FALSE(InstallerLeft());
}

// Two Yes answers, one for each of the two checks. The second check has a signature but no
// publisher key, which gives its own detail.
TEST_P(UpdateCheckTest, AMissingSignatureOrKeyDeletesTheInstaller) {
    Publish("3.0", Installer(20000));
    fs::remove(site / "Vantor_Setup.exe.sig");
    ui.answers = {common::EAnswer::Yes, common::EAnswer::Yes};
    SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::DownloadFailed);
    EXPECT_EQ(o.detail, EUpdateDetail::SignatureMissing);
    EXPECT_FALSE(InstallerLeft());

    Publish("3.0", Installer(20000));
    options.publisherKey.clear();
    o = Check();
    EXPECT_EQ(o.result, EUpdateResult::DownloadFailed);
    EXPECT_EQ(o.detail, EUpdateDetail::NoPublisherKey);
    EXPECT_FALSE(InstallerLeft());
}

// A 100000-byte installer against a 50000-byte limit fails, and the partial file must not stay
// behind.
TEST_P(UpdateCheckTest, AnInstallerOverTheSizeLimitIsAFailedDownload) {
    Publish("3.0", Installer(100000));
    options.maxInstallerBytes = 50000;
    ui.answers = {common::EAnswer::Yes};
    EXPECT_EQ(Check().result, EUpdateResult::DownloadFailed);
    EXPECT_FALSE(InstallerLeft());
}

// The download folder is a symlink to another folder; the check has to refuse it and put nothing
// into the folder it points to.
TEST_P(UpdateCheckTest, ADownloadFolderReachedThroughALinkIsRefused) {
    Publish("3.0", Installer(1000));
    const fs::path elsewhere = fs::path(temp_.path().toStdString()) / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(cache.parent_path());
    fs::create_directory_symlink(elsewhere, cache);
    ui.answers = {common::EAnswer::Yes};
    const SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::DownloadFailed);
    EXPECT_EQ(o.detail, EUpdateDetail::FolderUnusable);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A symlink sits where the installer is to be written; the download must replace the link itself,
// leaving the file it points to untouched.
TEST_P(UpdateCheckTest, ALinkInTheInstallersPlaceIsReplacedNotFollowed) {
    const std::string installer = Installer(3000);
    Publish("3.0", installer);
    fs::create_directories(cache);
    const fs::path victim = fs::path(temp_.path().toStdString()) / "victim.txt";
    WriteFile(victim, "keep me");
    fs::create_symlink(victim, cache / "Vantor_Setup.exe");
    ui.answers = {common::EAnswer::Yes};
    ASSERT_EQ(Check().result, EUpdateResult::InstallerReady);
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(cache / "Vantor_Setup.exe"));
    EXPECT_EQ(ReadFile(cache / "Vantor_Setup.exe"), installer);
}

// The name function makes the test names end in http or ftp.
INSTANTIATE_TEST_SUITE_P(Servers, UpdateCheckTest, ::testing::Values(EServerKind::Http, EServerKind::Ftp),
                         [](const auto& info) { return std::string(SchemeOf(info.param)); });

// Cases of one server kind or none.
class UpdateCheckHttpTest : public UpdateCheckTest {};

// The download window has to close even when the download fails, so "downloaded" is still the last
// event.
TEST_P(UpdateCheckHttpTest, ADroppedConnectionIsAFailedDownloadAndLeavesNothing) {
    Publish("3.0", Installer(400000));
    // The server announces the installer's whole length and closes after half of it.
    options.baseUrl = server->BaseUrl("drop");
    ui.answers = {common::EAnswer::Yes};
    const SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::DownloadFailed);
    EXPECT_EQ(o.detail, EUpdateDetail::DownloadFailed);
    EXPECT_FALSE(InstallerLeft());
    EXPECT_EQ(view.events.back(), "downloaded");  // the download window went and the main window is back
}

// The text is "3" followed by 29 zeros, 30 bytes in all; at one byte per 0.3 s that makes 9 s.
TEST_P(UpdateCheckHttpTest, AServerThatSendsAByteNowAndThenCannotHoldTheVersionRead) {
    // Whole, this would be a newer version (and the offer declined); sent a byte every 0.3 s it
    // takes 9 s, longer than the read may take.
    Publish("3" + std::string(29, '0'), Installer(10));
    options.baseUrl = server->BaseUrl("slow");
    const SUpdateOutcome o = Check();
    EXPECT_EQ(o.result, EUpdateResult::NoVersionData) << o.error;
    EXPECT_FALSE(Asked());
}

// Both a FIFO and a folder at the version file's path have to fail at once, not block the check.
TEST_P(UpdateCheckHttpTest, AFileAddressNamingAFifoOrAFolderIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((site / "update.txt").c_str(), 0600), 0);
    options.baseUrl = "file://" + site.string() + "/";
    EXPECT_EQ(Check().result, EUpdateResult::RequestFailed);
    fs::remove(site / "update.txt");
    fs::create_directories(site / "update.txt");
    EXPECT_EQ(Check().result, EUpdateResult::RequestFailed);
}

// Resetting the pointer stops the server process, so the port it used has no listener.
TEST_P(UpdateCheckHttpTest, NoServerListeningIsARequestThatFailedToOpen) {
    const int port = server->Port();
    server.reset();
    options.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_EQ(Check().result, EUpdateResult::RequestFailed);
}

// A file address without a trailing slash still works for both the version file and the installer.
// Unsupported schemes and text that is not a URL fail as requests, and an empty location has its
// own detail.
TEST_P(UpdateCheckHttpTest, AFileAddressServesAsUpdateLocationAndOtherSchemesAreRefused) {
    Publish("2.7.0.1", Installer(70000));
    options.baseUrl = "file://" + site.string();  // without the trailing "/"
    ui.answers = {common::EAnswer::Yes};
    const SUpdateOutcome o = Check();
    ASSERT_EQ(o.result, EUpdateResult::InstallerReady) << o.error;
    EXPECT_EQ(ReadFile(cache / "Vantor_Setup.exe"), Installer(70000));

    for (const char* base : {"gopher://127.0.0.1/", "scp://127.0.0.1/x/", "not a url"}) {
        options.baseUrl = base;
        EXPECT_EQ(Check().result, EUpdateResult::RequestFailed) << base;
    }
    options.baseUrl.clear();
    const SUpdateOutcome none = Check();
    EXPECT_EQ(none.result, EUpdateResult::RequestFailed);
    EXPECT_EQ(none.detail, EUpdateDetail::NoLocation);
}

// Only the HTTP kind, because these cases depend on HTTP-only server folders or on file addresses.
INSTANTIATE_TEST_SUITE_P(Http, UpdateCheckHttpTest, ::testing::Values(EServerKind::Http),
                         [](const auto&) { return std::string("http"); });

}  // namespace
}  // namespace vantor::update
