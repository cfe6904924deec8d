// vantor-cli program: a file into the ECU's flash (or RAM), as "Program ECU from File" does.
#include <cstdio>
#include <ostream>
#include <vector>

#include "CliEcu.h"
#include "vantor/ecu/CalFile.h"
#include "vantor/programming/ProgramEcuCommand.h"

namespace vantor::cli {

namespace {
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}
}  // namespace

int RunProgram(CCliEcu& ecu, const STransferOptions& options, std::ostream& out, std::ostream& err) {
    // The file first: a production line learns of a wrong name before the ECU is touched.
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ecu::ReadCalFile(options.file, bytes, ecu::CCalTransfer::kMaxTransferLength, &why)) {
        err << "vantor-cli program: cannot read " << options.file << (why.empty() ? "" : ": " + why) << '\n';
        return CEcuTransferCommand::kFileProblem;
    }
    if (const int rc = ecu.BindLink(); rc != session::kCliConnected) return rc;

    programming::CProgramEcuCommand command(ecu.Interface(), ecu);
    using EOutcome = programming::CProgramEcuCommand::EOutcome;
    const EOutcome outcome = command.RunWithFile(
        options.file, options.ram ? programming::CProgramEcuCommand::ETarget::Ram
                                  : programming::CProgramEcuCommand::ETarget::ByConstants);
    switch (outcome) {
        case EOutcome::WrittenToRam:
            out << "written " << bytes.size() << " bytes of " << options.file << " into RAM at "
                << Hex(command.LastAddress()) << '\n';
            return 0;
        case EOutcome::Programmed:
            out << "programmed " << bytes.size() << " bytes of " << options.file << " at "
                << Hex(command.LastAddress()) << '\n';
            if (!ecu.IsOnline()) {
                err << "vantor-cli program: programmed, but the ECU did not connect again\n";
                return session::kCliConnectRefused;
            }
            out << "connected again\n";
            return 0;
        default:
            // A RAM write that could not connect has said why already.
            if (options.ram && !ecu.IsOnline()) return session::kCliConnectRefused;
            err << "vantor-cli program: programming failed\n";
            return CEcuTransferCommand::kFailed;
    }
}

}  // namespace vantor::cli
