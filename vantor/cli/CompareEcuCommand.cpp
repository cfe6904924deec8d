// vantor-cli compare-ecu: a file against the ECU's calibration.
#include <ostream>

#include "CliEcu.h"
#include "vantor/programming/SaveCalAsCommand.h"

namespace vantor::cli {

// Connects first and returns the connect code unchanged on failure. It then compares the file,
// passing 0 and the length that PrepareOnline returns.
int RunCompareEcu(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream&) {
    if (const int rc = ecu.ConnectOnline(); rc != session::kCliConnected) return rc;
    programming::CSaveCalAsCommand calibration(ecu.Interface(), ecu);
    const std::uint32_t length = calibration.PrepareOnline();
    switch (ecu.Interface().Transfer().CompareWithEcu(options.file, 0, length)) {
        case ecu::CCalTransfer::kSame:
            out << "same\n";
            return 0;
        case ecu::CCalTransfer::kDifferent:
            out << "different\n";
            return CEcuTransferCommand::kFailed;
        // Any other transfer result is reported as a file problem.
        default:
            return CEcuTransferCommand::kFileProblem;
    }
}

}  // namespace vantor::cli
