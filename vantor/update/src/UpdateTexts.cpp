/*
 * Turns download progress and update outcomes into the texts and icons shown to the user. Progress
 * is counted in whole KiB, with negative byte counts taken as 0. ResultMessage shows nothing for a
 * ready installer or a declined question, an information icon only when no newer version is found,
 * and a warning for every other result, with the detail choosing the text.
 */
#include "vantor/update/UpdateTexts.h"

#include <algorithm>

namespace vantor::update {

std::string DownloadProgressText(std::int64_t bytes) {
    // Example: 1536 bytes gives "Please Wait... 1kb downloaded".
    return "Please Wait... " + std::to_string(std::max<std::int64_t>(bytes, 0) / 1024) + "kb downloaded";
}

int DownloadProgressPosition(std::int64_t bytes) {
    // Example: -5 bytes gives 0. Any count whose KiB is above kProgressMaximum stops at
    // kProgressMaximum.
    return static_cast<int>(std::clamp<std::int64_t>(bytes / 1024, 0, kProgressMaximum));
}

const char* ResultName(EUpdateResult result) {
    switch (result) {
        case EUpdateResult::InstallerReady:
            return "installer ready";
        case EUpdateResult::NoInternet:
            return "no internet connection";
        case EUpdateResult::RequestFailed:
            return "request failed";
        case EUpdateResult::NoVersionData:
            return "no version data";
        case EUpdateResult::DownloadFailed:
            return "download failed or not trusted";
        case EUpdateResult::OwnVersionUnreadable:
            return "own version unreadable";
        case EUpdateResult::NoNewerVersion:
            return "no newer version";
        case EUpdateResult::Declined:
            return "declined";
    }
    // Reached only for a value outside the listed results.
    return "unknown";
}

std::optional<SResultMessage> ResultMessage(const SUpdateOutcome& outcome) {
    using common::EIcon;
    const auto failure = [](std::string text) { return SResultMessage{std::move(text), EIcon::Warning}; };
    switch (outcome.result) {
        case EUpdateResult::InstallerReady:
        case EUpdateResult::Declined:
            return std::nullopt;
        case EUpdateResult::NoInternet:
            return failure("The update check could not start: no connection to the Internet.");
        case EUpdateResult::RequestFailed:
            if (outcome.detail == EUpdateDetail::NoLocation)
                return failure("No update location is set (the setting UpdateURL is empty).");
            return failure("The update server could not be reached or does not hold the update.");
        case EUpdateResult::NoVersionData:
            return failure("The update server sent no version.");
        case EUpdateResult::DownloadFailed:
            switch (outcome.detail) {
                case EUpdateDetail::NoPublisherKey:
                    return failure(
                        "The update was not installed: no publisher key is set (UpdatePublisherKey) to check "
                        "it against.");
                case EUpdateDetail::SignatureMissing:
                case EUpdateDetail::SignatureInvalid:
                    return failure("The update was not installed: its signature is missing or not valid.");
                case EUpdateDetail::StartFailed:
                    return failure("The update could not be started.");
                // Covers FolderUnusable, DownloadFailed and any other detail.
                default:
                    return failure("The update could not be downloaded.");
            }
        case EUpdateResult::OwnVersionUnreadable:
            return failure("The program's own version cannot be read.");
        case EUpdateResult::NoNewerVersion:
            if (outcome.detail == EUpdateDetail::VersionInvalid)
                return failure("The update server's version text is not valid.");
            // Covers VersionNotNewer and any other detail.
            return SResultMessage{kNoUpdateText, EIcon::Information};
    }
    return std::nullopt;
}

}  // namespace vantor::update
