/*
 * Runs one update check from start to end. It reads the server's version file, compares that
 * version with the program's own, probes the installer's size and asks the user. It then downloads
 * the installer into the private folder, fetches the signature, verifies it and returns an outcome
 * with a result, a detail and an error text. One CCurlTransfer is reused for every request. view_
 * shows the checking state and download progress, and ui_ asks the question. Every failure after
 * the installer file is made removes it, so only a verified installer is returned as a command.
 */
#include "vantor/update/UpdateCheck.h"

#include <unistd.h>

#include <cerrno>

#include "vantor/update/InstallerLauncher.h"
#include "vantor/update/PrivateFolder.h"
#include "vantor/update/SignatureCheck.h"
#include "vantor/update/VersionText.h"

namespace vantor::update {

namespace {

// Takes the outcome by value, so the versions already filled in are kept and only the result
// fields change.
SUpdateOutcome Ended(SUpdateOutcome outcome, EUpdateResult result, EUpdateDetail detail = EUpdateDetail::None,
                     std::string error = {}) {
    outcome.result = result;
    outcome.detail = detail;
    outcome.error = std::move(error);
    return outcome;
}

// Closes the descriptor when the scope ends.
class CFileHandle {
  public:
    explicit CFileHandle(int fd) : fd_(fd) {}
    ~CFileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Loops over partial writes and retries writes cut by a signal. A write of 0 bytes counts as
// failure, so the loop cannot spin for ever.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SUpdateOutcome CUpdateCheck::Run(const SUpdateOptions& options) {
    SUpdateOutcome outcome;
    outcome.ownVersion = options.ownVersion;
    if (options.baseUrl.empty())
        return Ended(outcome, EUpdateResult::RequestFailed, EUpdateDetail::NoLocation, "no update location");
    CCurlTransfer transfer(options.limits);
    if (!transfer.Valid())
        return Ended(outcome, EUpdateResult::NoInternet, EUpdateDetail::None, "no transfer handle");

    // Check also hides the checking state before the question, so HideChecking can run twice.
    view_.ShowChecking();
    SUpdateOutcome checked = Check(options, transfer);
    view_.HideChecking();
    return checked;
}

SUpdateOutcome CUpdateCheck::Check(const SUpdateOptions& options, CCurlTransfer& transfer) {
    SUpdateOutcome outcome;
    outcome.ownVersion = options.ownVersion;

    std::string text;
    const std::string versionUrl = JoinUrl(options.baseUrl, kVersionFileName);
    // The version file is read up to kVersionReadBytes and cut there instead of failing. The
    // request is bounded in time.
    const STransferResult read = transfer.Fetch(
        versionUrl, kVersionReadBytes,
        [&](const char* data, std::size_t size) {
            text.append(data, size);
            return true;
        },
        true, true);
    // A server that cannot be opened gives RequestFailed. A transfer cut short, or one with no
    // data, gives NoVersionData.
    if (read.status == ETransferStatus::OpenFailed || read.status == ETransferStatus::NoHandle)
        return Ended(outcome, EUpdateResult::RequestFailed, EUpdateDetail::None,
                     versionUrl + ": " + read.error);
    if (read.status != ETransferStatus::Ok || text.empty())
        return Ended(outcome, EUpdateResult::NoVersionData, EUpdateDetail::None,
                     versionUrl + ": " + (read.error.empty() ? "no data" : read.error));
    // Only one line end is removed. "2.1\n\n" keeps a "\n", fails to parse and gives
    // VersionInvalid.
    outcome.serverVersion = std::string(StripOneLineEnd(text));

    const auto own = ParseVersion(options.ownVersion);
    if (!own) return Ended(outcome, EUpdateResult::OwnVersionUnreadable);
    const auto server = ParseVersion(outcome.serverVersion);
    if (!server) return Ended(outcome, EUpdateResult::NoNewerVersion, EUpdateDetail::VersionInvalid);
    // Example: server "2.1" and own "2.1.0" compare equal, so the result is VersionNotNewer.
    if (CompareVersions(*server, *own) <= 0)
        return Ended(outcome, EUpdateResult::NoNewerVersion, EUpdateDetail::VersionNotNewer);

    const std::string installerUrl = JoinUrl(options.baseUrl, kInstallerFileName);
    const STransferResult probe = transfer.Probe(installerUrl);
    if (probe.status != ETransferStatus::Ok)
        return Ended(outcome, EUpdateResult::RequestFailed, EUpdateDetail::None,
                     installerUrl + ": " + probe.error);
    // An unknown size (-1) passes this check. The download's own byte limit still applies.
    if (probe.announced > options.maxInstallerBytes)
        return Ended(outcome, EUpdateResult::DownloadFailed, EUpdateDetail::DownloadFailed,
                     installerUrl + ": " + std::to_string(probe.announced) + " bytes is more than the " +
                         std::to_string(options.maxInstallerBytes) + " allowed");

    // Hidden before the question so that the checking display does not stay up while the user
    // decides.
    view_.HideChecking();
    const common::EAnswer answer =
        ui_.Message(kQuestionText, kQuestionCaption, common::EButtons::YesNo, common::EIcon::Question);
    if (answer != common::EAnswer::Yes) return Ended(outcome, EUpdateResult::Declined);
    return Download(options, transfer, std::move(outcome), probe.announced);
}

SUpdateOutcome CUpdateCheck::Download(const SUpdateOptions& options, CCurlTransfer& transfer,
                                      SUpdateOutcome outcome, std::int64_t announced) {
    std::string error;
    const auto folder = CPrivateFolder::Open(options.downloadFolder, &error);
    if (!folder) return Ended(outcome, EUpdateResult::DownloadFailed, EUpdateDetail::FolderUnusable, error);
    // CreateFile returns -1 on failure, and the handle then closes nothing.
    const CFileHandle file(folder->CreateFile(kInstallerFileName, &error));
    if (file.Get() < 0)
        return Ended(outcome, EUpdateResult::DownloadFailed, EUpdateDetail::FolderUnusable, error);

    const std::string installerUrl = JoinUrl(options.baseUrl, kInstallerFileName);
    view_.OpenDownload();
    std::int64_t written = 0;
    const STransferResult got =
        transfer.Fetch(installerUrl, options.maxInstallerBytes, [&](const char* data, std::size_t size) {
            if (!WriteAll(file.Get(), data, size)) return false;
            written += static_cast<std::int64_t>(size);
            view_.ShowDownloaded(written);
            return true;
        });
    view_.CloseDownload();
    std::string failure;
    // The size from the download is also compared with the probe's size, because the two requests
    // may announce different sizes.
    if (got.status != ETransferStatus::Ok)
        failure = installerUrl + ": " + got.error;
    else if (announced >= 0 && got.bytes != announced)
        failure = installerUrl + ": received " + std::to_string(got.bytes) + " bytes, the server announced " +
                  std::to_string(announced);
    if (!failure.empty()) {
        // Half an installer is of no use and must never run: it goes.
        folder->Remove(kInstallerFileName);
        return Ended(outcome, EUpdateResult::DownloadFailed, EUpdateDetail::DownloadFailed, failure);
    }

    const auto deleted = [&](EUpdateDetail detail, std::string why) {
        folder->Remove(kInstallerFileName);
        return Ended(outcome, EUpdateResult::DownloadFailed, detail, std::move(why));
    };
    // Checked before the signature request, so no request is made when there is no key.
    if (options.publisherKey.empty()) return deleted(EUpdateDetail::NoPublisherKey, "no publisher key");

    std::string signature;
    const std::string signatureUrl = JoinUrl(options.baseUrl, kSignatureFileName);
    // The signature is not cut. A file over kMaxSignatureBytes gives TooLarge and so
    // SignatureMissing.
    const STransferResult sig = transfer.Fetch(
        signatureUrl, kMaxSignatureBytes,
        [&](const char* data, std::size_t size) {
            signature.append(data, size);
            return true;
        },
        false, true);
    if (sig.status != ETransferStatus::Ok || signature.empty())
        return deleted(EUpdateDetail::SignatureMissing,
                       signatureUrl + ": " + (sig.error.empty() ? "empty" : sig.error));

    // The descriptor that wrote the installer is the one verified, so the bytes checked are those
    // in the file that is kept.
    switch (VerifyDetachedSignature(options.publisherKey, file.Get(), signature)) {
        case ESignatureStatus::Valid:
            break;
        case ESignatureStatus::NoKey:
            return deleted(EUpdateDetail::NoPublisherKey, "no publisher key");
        case ESignatureStatus::BadKey:
            return deleted(EUpdateDetail::NoPublisherKey, "the publisher key is not an Ed25519 public key");
        case ESignatureStatus::MalformedSignature:
            return deleted(EUpdateDetail::SignatureInvalid, "the signature is not an Ed25519 signature");
        case ESignatureStatus::Mismatch:
            return deleted(EUpdateDetail::SignatureInvalid, "the signature does not match the installer");
        case ESignatureStatus::ReadFailed:
            return deleted(EUpdateDetail::DownloadFailed, "the installer could not be read back");
    }
    outcome.result = EUpdateResult::InstallerReady;
    // Only a verified installer reaches this line.
    outcome.installer = InstallerCommand(folder->PathOf(kInstallerFileName).string());
    return outcome;
}

}  // namespace vantor::update
