/*
 * Gives the vantor-cli subcommands their shared argument checks, a script-folder check, and
 * calibration load and save. The load and save write failures to the given stream, prefixed with
 * the command's name.
 */
#include "CliSupport.h"

#include <cstring>
#include <filesystem>
#include <ostream>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LoadConstants.h"

namespace vantor::cli {

bool TakeSecretValue(int argc, char** argv, int& i, std::optional<std::string>& value) {
    // An empty next argument counts as missing, so i and value stay unchanged and the caller can
    // report the problem.
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
    ++i;
    value = std::string(argv[i]);
    // The argument's own characters are overwritten with 'x' after the copy, so its length stays
    // visible.
    std::memset(argv[i], 'x', std::strlen(argv[i]));
    return true;
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

std::string ScriptFolderProblem(const std::string& folder) {
    std::error_code ec;
    // The error_code overload does not throw; a failed status reads as not existing, so an
    // unreadable path also gets the not-found message.
    const auto status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status)) return "script folder \"" + folder + "\" not found";
    if (!std::filesystem::is_directory(status)) return "script folder \"" + folder + "\" is not a folder";
    return {};
}

bool LoadCalibration(ecu::CInterface& iface, const std::string& path, std::string_view command,
                     std::ostream& err) {
    std::string scriptError;
    const std::uint32_t saveCalLength = ecu::RunConstantsForLoad(iface, &scriptError);
    // The load goes on with the default length; the command's own run of constants.lua stops at
    // the same bound and ends it as a script error.
    if (!scriptError.empty()) err << command << ": " << scriptError << '\n';
    // Both the load and HasImage must succeed. When FileError is empty, the message falls back to
    // a generic text naming the path.
    if (iface.LoadImage(path, saveCalLength) && iface.HasImage()) return true;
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
