// vantor-cli save-ecu: the ECU's calibration into a file, as the online "Save Cal to File As..."
// does.
#include <filesystem>
#include <ostream>

#include "CliEcu.h"
#include "vantor/ecu/CalFile.h"
#include "vantor/programming/SaveCalAsCommand.h"

namespace vantor::cli {

int RunSaveEcu(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream& err) {
    std::string target = options.file;
    if (target.find(".cal") == std::string::npos) target += ".cal";
    // A target that cannot be written is known before connecting.
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        err << "vantor-cli save-ecu: no folder " << parent.string() << '\n';
        return CEcuTransferCommand::kFileProblem;
    }
    if (const std::string kind = ecu::NonRegularFileKind(target); !kind.empty()) {
        err << "vantor-cli save-ecu: " << target << " is " << kind << '\n';
        return CEcuTransferCommand::kFileProblem;
    }
    if (const int rc = ecu.ConnectOnline(); rc != session::kCliConnected) return rc;
    programming::CSaveCalAsCommand save(ecu.Interface(), ecu);
    if (save.SaveOnline(target) != programming::CSaveCalAsCommand::EOutcome::Saved) {
        err << "vantor-cli save-ecu: nothing saved: the ECU's calibration could not be read or " << target
            << " could not be written\n";
        return CEcuTransferCommand::kFailed;
    }
    out << "saved " << save.LastLength() << " bytes to " << target << '\n';
    return 0;
}

}  // namespace vantor::cli
