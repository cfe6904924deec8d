#include "CliSupport.h"

#include <cstring>
#include <filesystem>
#include <ostream>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LoadConstants.h"

namespace vantor::cli {

bool AsksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

std::string ScriptFolderProblem(const std::string& folder) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status)) return "script folder \"" + folder + "\" not found";
    if (!std::filesystem::is_directory(status)) return "script folder \"" + folder + "\" is not a folder";
    return {};
}

bool LoadCalibration(ecu::CInterface& iface, const std::string& path, std::string_view command,
                     std::ostream& err) {
    if (iface.LoadImage(path, ecu::RunConstantsForLoad(iface)) && iface.HasImage()) return true;
    const std::string& reason = iface.FileError();
    err << command
        << ": cannot load calibration: " << (reason.empty() ? "\"" + path + "\" could not be loaded" : reason)
        << '\n';
    return false;
}

bool SaveCalibration(ecu::CInterface& iface, const std::string& path, std::string_view command,
                     std::ostream& err) {
    if (iface.WriteImageFile(path)) return true;
    err << command << ": cannot save calibration: " << iface.FileError() << '\n';
    return false;
}

}  // namespace vantor::cli
