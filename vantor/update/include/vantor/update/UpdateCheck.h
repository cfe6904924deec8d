#pragma once
// One update check: reads the server's version, compares it with the program's, asks the user,
// downloads the installer into the private folder, and checks its signature. Starting the
// installer is the caller's: the program must end as on exit first.
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/update/CurlTransfer.h"
#include "vantor/update/UpdateTexts.h"

namespace vantor::update {

// What the check shows besides the question: the small "checking" window and the download window.
// The program's windows place them over the main window and hide the main window while the
// download runs; tools show nothing or a line on a terminal.
class IUpdateView {
  public:
    virtual ~IUpdateView() = default;
    virtual void ShowChecking() = 0;
    virtual void HideChecking() = 0;
    virtual void OpenDownload() = 0;
    // After each block received: the count so far. Lets pending window events run.
    virtual void ShowDownloaded(std::int64_t bytes) = 0;
    virtual void CloseDownload() = 0;
};

class CSilentUpdateView final : public IUpdateView {
  public:
    void ShowChecking() override {}
    void HideChecking() override {}
    void OpenDownload() override {}
    void ShowDownloaded(std::int64_t) override {}
    void CloseDownload() override {}
};

// Largest installer the check accepts (a larger one is a failed download).
inline constexpr std::int64_t kDefaultMaxInstallerBytes = std::int64_t{512} << 20;
// The version file is read in one block of this size.
inline constexpr std::int64_t kVersionReadBytes = 4096;
inline constexpr std::int64_t kMaxSignatureBytes = 4096;

struct SUpdateOptions {
    std::string baseUrl;                   // the update location; "/" is added when missing
    std::string ownVersion;                // the program's version text (BuildVersionText() in the program)
    std::string publisherKey;              // see VerifyDetachedSignature
    std::filesystem::path downloadFolder;  // the private folder (DefaultDownloadFolder() in the program)
    std::int64_t maxInstallerBytes = kDefaultMaxInstallerBytes;
    STransferLimits limits;
};

class CUpdateCheck {
  public:
    // ui asks the question; view shows the windows.
    CUpdateCheck(common::IUserInteraction& ui, IUpdateView& view) : ui_(ui), view_(view) {}

    SUpdateOutcome Run(const SUpdateOptions& options);

  private:
    SUpdateOutcome Check(const SUpdateOptions& options, CCurlTransfer& transfer);
    SUpdateOutcome Download(const SUpdateOptions& options, CCurlTransfer& transfer, SUpdateOutcome outcome,
                            std::int64_t announced);

    common::IUserInteraction& ui_;
    IUpdateView& view_;
};

}  // namespace vantor::update
