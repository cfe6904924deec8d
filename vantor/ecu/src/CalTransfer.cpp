/*
 * Moves calibrations between files and the ECU: flash programming, writing RAM, saving from the
 * ECU and comparing with it. The Script* methods are the script entry points; they ask for a file
 * through Windows() and pass it to the work methods, turning the result into 1, 0 or -1. Each
 * method sets its own busy flag through SGuard, so a second call that arrives while message
 * pumping is running returns at once. Block transfers report through MainBar, which moves the
 * host's progress bar and pumps messages. Dialogs go to windows_ when it is set, otherwise to the
 * interface's UI.
 */
#include "vantor/ecu/CalTransfer.h"

#include <algorithm>
#include <vector>

#include "vantor/ecu/CalFile.h"
#include "vantor/ecu/Interface.h"

namespace vantor::ecu {
namespace {

constexpr const char* kCalFilter = "Supported Files Types(*.cal)";
constexpr const char* kProgrammingTitle = "Programming ECU";
constexpr const char* kProgrammingFailed = "Programming Failed";

// The callback clamps the count to INT32_MAX before it reaches the int progress value, then pumps
// messages so the window keeps responding during the transfer. The host is held by reference, so
// the callback must not outlive it.
ProgressFunction MainBar(IHostWindow& host) {
    return [&host](std::uint32_t count) {
        host.SetProgressValue(static_cast<int>(std::min<std::uint32_t>(count, INT32_MAX)));
        host.PumpMessages();
    };
}

// Clamps a 64-bit length into the int range used by the progress bar; for example, 5,000,000,000
// becomes 2,147,483,647.
int ClampInt(std::uint64_t value) { return static_cast<int>(std::min<std::uint64_t>(value, INT32_MAX)); }

}  // namespace

CCalTransfer::CCalTransfer(CInterface& iface) : iface_(iface) {}

common::IUserInteraction& CCalTransfer::Windows() const {
    // A set windows_ overrides the interface's own UI for every dialog in this class.
    return windows_ != nullptr ? *windows_ : iface_.Ui();
}

bool CCalTransfer::ProgramFlashFromFile(const std::string& path, std::uint32_t address) {
    // A call that arrives while programming is already running (for example from a pumped message)
    // fails at once, and the running one is left alone.
    if (programming_) return false;
    SGuard guard(programming_);
    const SLinkFunctions& link = iface_.Link();
    common::IUserInteraction& ui = Windows();
    IHostWindow& host = iface_.Host();

    // The file first: one that cannot be read must cost neither the calibration image nor the
    // link session.
    std::vector<std::uint8_t> data;
    // Files over kMaxTransferLength are refused, so the uint32 length below cannot overflow.
    if (!ReadCalFile(path, data, kMaxTransferLength)) return false;
    const auto length = static_cast<std::uint32_t>(data.size());

    if (!iface_.IsOnline()) {
        // Without a link library there is nothing to program with: keep the image rather than
        // freeing it for a session that cannot start.
        if (!link.Start) return false;
        // The image goes with the session: unsaved edits get the save the program offers at
        // exit (cancelling saves nothing) instead of vanishing.
        if (iface_.HasImage() && iface_.IsImageModified()) iface_.SaveImage();
        iface_.FreeImage();
        // The ECU is about to be switched off, so its test is skipped; the box must be there.
        if (!link.Start(1)) {
            ui.OpenProgress(kProgrammingTitle, kProgrammingFailed, 1);
            iface_.Sleep(3000);
            ui.CloseProgress();
            if (link.Clear) link.Clear();
            return false;
        }
    }

    ui.Message("Switch OFF ignition, wait for ECU to shutdown, then press OK", "ECU Shutdown");
    ui.OpenProgress("Preparing ECU Program", "Please wait...", 20);
    // Twenty 100 ms steps give about two seconds for the ECU to shut down before programming
    // starts.
    for (int step = 1; step <= 20; ++step) {
        iface_.Sleep(100);
        ui.UpdateProgress(step);
    }
    ui.CloseProgress();
    // The dialog counts in 16-byte units; for example, a 65,536-byte file gives a range of 4,096.
    ui.OpenProgress(kProgrammingTitle, "Switch ON ignition", length / 16);
    host.HideForDialog();

    bool ok = false;
    if (link.ProgBlock) {
        CProgressBridge bridge([&ui](std::uint32_t index) {
            // The link's index is halved onto the dialog's range.
            ui.UpdateProgress(index / 2, "Programming in Progress");
            ui.PumpMessages();
        });
        ok = link.ProgBlock(address, data.data(), length, bridge.Callback());
    }
    // The bar is set to its full length whatever the outcome, and the text reports success or
    // failure.
    ui.UpdateProgress(length / 16, ok ? "Programming Completed OK" : kProgrammingFailed);
    iface_.Sleep(3000);
    ui.CloseProgress();
    host.RestoreAfterDialog();
    // The main bar is put back to the 0..20 range it is left with after programming.
    host.SetProgressRange(0, 20);
    host.SetProgressValue(0);
    data.clear();
    // The link is cleared after every programming attempt, whether or not it succeeded.
    if (link.Clear) link.Clear();
    return ok;
}

bool CCalTransfer::WriteRamFromFile(const std::string& path, std::uint32_t address) {
    if (writingRam_) return false;
    SGuard guard(writingRam_);
    std::vector<std::uint8_t> data;
    if (!ReadCalFile(path, data, kMaxTransferLength)) return false;
    const auto length = static_cast<std::uint32_t>(data.size());
    common::IUserInteraction& ui = Windows();
    IHostWindow& host = iface_.Host();
    ui.ShowWait("Programming ECU", "Please Wait");
    // The range covers one step per byte, clamped to int.
    host.SetProgressRange(0, ClampInt(length));
    const bool ok = iface_.SetBlock(address, data.data(), length, MainBar(host));
    if (ok) ui.ShowWait("Programming ECU", "Programming Completed");
    // The wait box stays up for two seconds; when SetBlock fails it still shows "Please Wait",
    // because only success replaces that text.
    iface_.Sleep(2000);
    ui.HideWait();
    if (iface_.Link().Clear) iface_.Link().Clear();
    return ok;
}

bool CCalTransfer::SaveFromEcu(const std::string& path, std::uint32_t address, std::uint32_t length) {
    // The length is checked before the buffer is allocated, so a script cannot ask for an
    // oversized allocation.
    if (saving_ || length > kMaxTransferLength) return false;
    SGuard guard(saving_);
    std::vector<std::uint8_t> buffer(length);
    common::IUserInteraction& ui = Windows();
    IHostWindow& host = iface_.Host();
    ui.ShowWait("Saving from ECU", "Please Wait");
    host.SetProgressRange(0, ClampInt(length));
    bool ok = iface_.GetBlock(address, buffer.data(), length, MainBar(host));
    // The file is written only when the whole block was read. A read failure leaves any existing
    // file untouched.
    if (ok) ok = WriteCalFile(path, std::span<const std::uint8_t>(buffer.data(), buffer.size()));
    ui.HideWait();
    return ok;
}

int CCalTransfer::CompareWithEcu(const std::string& path, std::uint32_t address, std::uint32_t length) {
    if (comparing_ || length > kMaxTransferLength) return kCouldNotCompare;
    SGuard guard(comparing_);
    std::vector<std::uint8_t> ecu(length);
    std::vector<std::uint8_t> file;
    // The link is cleared before the download starts.
    if (iface_.Link().Clear) iface_.Link().Clear();
    common::IUserInteraction& ui = Windows();
    IHostWindow& host = iface_.Host();
    ui.ShowWait("Downloading Calibration from ECU", "Please Wait");
    host.SetProgressRange(0, ClampInt(length));
    if (!iface_.GetBlock(address, ecu.data(), length, MainBar(host))) {
        ui.HideWait();
        return kCouldNotCompare;
    }
    // Only the first length bytes of the file are read, so a file longer than the ECU area is
    // compared on that prefix.
    if (!ReadCalFilePrefix(path, file, length)) {
        ui.HideWait();
        return kCouldNotCompare;
    }
    ui.HideWait();
    // A file shorter than the requested length cannot match and is reported as the wrong size
    // instead of as different.
    if (file.size() < length) {
        ui.Message("File is the wrong size!", "Bad News");
        return kCouldNotCompare;
    }
    // Vector equality also compares sizes, so both must hold exactly length bytes to count as the
    // same.
    if (ecu == file) {
        ui.Message("File and ECU are the same!", "Happy Days");
        return kSame;
    }
    ui.Message("File and ECU are different!", "Bad News");
    return kDifferent;
}

std::string CCalTransfer::AskCalFile() {
    return Windows().OpenFile("Choose Cal file to Load", iface_.ImagePath(), kCalFilter);
}

int CCalTransfer::ScriptLoadCAL(std::uint32_t address, int argCount) {
    // A reentrant call reports 1 without doing anything.
    if (loadCalRunning_) return 1;
    SGuard guard(loadCalRunning_);
    const std::string file = AskCalFile();
    // The file dialog opens before the argument count is checked, so a call with the wrong count
    // still asks for a file and then returns -1.
    if (file.empty() || argCount != 2) return -1;
    return ProgramFlashFromFile(file, address) ? 1 : 0;
}

int CCalTransfer::ScriptLoadCALRAM(std::uint32_t address) {
    // Writing RAM needs a live session; offline it returns -1 before any dialog.
    if (loadCalRamRunning_ || !iface_.IsOnline()) return -1;
    SGuard guard(loadCalRamRunning_);
    const std::string file = AskCalFile();
    if (file.empty()) return -1;
    return WriteRamFromFile(file, address) ? 1 : 0;
}

int CCalTransfer::ScriptSaveCAL(std::uint32_t address, std::uint32_t length) {
    if (saveCalRunning_) return 0;
    SGuard guard(saveCalRunning_);
    IHostWindow& host = iface_.Host();
    host.HideForDialog();
    std::string file = Windows().SaveFile("Choose Cal file to Save", iface_.ImagePath(), kCalFilter);
    host.RestoreAfterDialog();
    if (file.empty()) return -1;
    // ".cal" is added only when it appears nowhere in the name: "data" becomes "data.cal", while
    // "run.cal.bak" is kept as it is.
    if (file.find(".cal") == std::string::npos) file += ".cal";
    return SaveFromEcu(file, address, length) ? 1 : 0;
}

int CCalTransfer::ScriptCompareCAL(std::uint32_t address, std::uint32_t length, int argCount) {
    if (compareCalRunning_) return 0;
    // Unlike ScriptLoadCAL, the argument count is checked before any dialog opens.
    if (argCount != 2) return -1;
    SGuard guard(compareCalRunning_);
    const std::string file = AskCalFile();
    if (file.empty()) return -1;
    // Returns kSame, kDifferent or kCouldNotCompare straight to the script.
    return CompareWithEcu(file, address, length);
}

}  // namespace vantor::ecu
