#pragma once
// The update check's result codes, the names on the update server and every text the check and its
// callers show.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/UserInteraction.h"

namespace vantor::update {

// Result of one check. The numbers are the ones administrators and the command-line tool see;
// InstallerReady (0) means the installer is downloaded, trusted and waits to be started.
enum class EUpdateResult : int {
    InstallerReady = 0,
    NoInternet = 1,
    RequestFailed = 2,
    NoVersionData = 3,
    DownloadFailed = 4,
    OwnVersionUnreadable = 5,
    NoNewerVersion = 6,
    Declined = 7,
};

// Why a check ended as it did, finer than the result code, for the message the caller shows.
enum class EUpdateDetail {
    None,
    NoLocation,        // no update address is set
    VersionNotNewer,   // the server's version is the program's or older
    VersionInvalid,    // the server's version text is not a version
    DownloadFailed,    // the transfer failed, was cut short or is too large
    FolderUnusable,    // the private download folder could not be made or opened safely
    NoPublisherKey,    // nothing to check the installer against
    SignatureMissing,  // no signature beside the installer
    SignatureInvalid,  // the signature does not match the installer and the key
    StartFailed,       // the installer did not start
};

// What starts the installer: a program and its arguments, never a shell command line.
struct SInstallerCommand {
    std::string program;
    std::vector<std::string> arguments;
};

struct SUpdateOutcome {
    EUpdateResult result = EUpdateResult::NoInternet;
    EUpdateDetail detail = EUpdateDetail::None;
    std::string serverVersion;  // the version text read from the server (line end taken off)
    std::string ownVersion;
    std::string error;  // what failed, for administrators (transfer error, file name)
    std::optional<SInstallerCommand> installer;  // set with InstallerReady
};

// Names at the update location.
inline constexpr const char* kVersionFileName = "update.txt";
inline constexpr const char* kInstallerFileName = "Vantor_Setup.exe";
// The detached signature, fetched beside the installer: 64 bytes, or their base64 text.
inline constexpr const char* kSignatureFileName = "Vantor_Setup.exe.sig";
inline constexpr const char* kAgentName = "AutoUpdateAgent";
inline constexpr const char* kSilentArgument = "/SILENT";

// Settings (under the program's key).
inline constexpr const char* kUpdateUrlSetting = "UpdateURL";
inline constexpr const char* kPublisherKeySetting = "UpdatePublisherKey";

// Windows and messages.
inline constexpr const char* kCheckingTitle = "Checking for updates";
inline constexpr const char* kPleaseWaitText = "Please wait...";
inline constexpr const char* kDownloadTitle = "Downloading Vantor Update";
inline constexpr const char* kQuestionText = "An update of Vantor is now available. Proceed with the update?";
inline constexpr const char* kQuestionCaption = "Update is available";
inline constexpr const char* kNoUpdateText = "No update available";
inline constexpr const char* kResultCaption = "Vantor";
// The download window's progress bar counts kilobytes up to this.
inline constexpr std::int64_t kProgressMaximum = 19000;

// "Please Wait... <kilobytes>kb downloaded".
std::string DownloadProgressText(std::int64_t bytes);
// The progress bar's position: the kilobytes received, at most kProgressMaximum.
int DownloadProgressPosition(std::int64_t bytes);

// The short name of a result code ("no newer version"), for the command-line tool.
const char* ResultName(EUpdateResult result);

// What the help command tells the user after a check; nullopt when it says nothing (declined, or
// the installer is starting).
struct SResultMessage {
    std::string text;
    common::EIcon icon = common::EIcon::Information;
};
std::optional<SResultMessage> ResultMessage(const SUpdateOutcome& outcome);

}  // namespace vantor::update
