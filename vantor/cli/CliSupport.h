#pragma once
// What every vantor-cli subcommand does the same way: answering --help, checking the script
// folder, and loading and saving the calibration named by --cal and --save, with the same
// messages whichever subcommand runs.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::ecu {
class CInterface;
}

namespace vantor::cli {

// True when any argument is "--help" or "-h".
bool AsksForHelp(int argc, char** argv);

// The value after a secret option such as --password, at argv[i + 1]: copied into value, then
// overwritten in argv so it does not stay readable in the process list; i moves onto it. False
// (nothing taken) when the value is missing or empty.
bool TakeSecretValue(int argc, char** argv, int& i, std::optional<std::string>& value);

// Empty when folder is a folder; otherwise what is wrong with it ("script folder "X" not found",
// "script folder "X" is not a folder").
std::string ScriptFolderProblem(const std::string& folder);

// Loads path as the program's Open does: the script folder's constants.lua first (byte order,
// file base pointer, SAVECALLENGTH), then the file. On failure writes
// "<command>: cannot load calibration: <reason>" to err.
bool LoadCalibration(ecu::CInterface& iface, const std::string& path, std::string_view command,
                     std::ostream& err);

// Writes the calibration file of the image to path (what loading read, replaced atomically).
// On failure writes "<command>: cannot save calibration: <reason>" to err.
bool SaveCalibration(ecu::CInterface& iface, const std::string& path, std::string_view command,
                     std::ostream& err);

}  // namespace vantor::cli
