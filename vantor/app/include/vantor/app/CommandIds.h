#pragma once
// Command numbers of the main window. Scripts and the command-state table see these numbers, so
// they keep their historical values.
namespace vantor::app {

inline constexpr int kCmdOpenCalOffline = 5010;  // "&Open Cal for Offline Edit"
inline constexpr int kCmdSaveCalAs = 5011;       // "Save Cal to File As..."
inline constexpr int kCmdProgramEcu = 5012;      // "Program ECU from File"
inline constexpr int kCmdCalibrationCompare = 5013;
inline constexpr int kCmdRecord = 5014;
inline constexpr int kCmdConnect = 5020;  // "&Connect to ECU" / "&Disconnect from ECU"
inline constexpr int kCmdLaunchHelp = 5030;
inline constexpr int kCmdAbout = 5032;
inline constexpr int kCmdSearch = 32852;
inline constexpr int kCmdExit = 57665;
inline constexpr int kOnlineCheckBoxId = 1036;  // the status bar's "Online" box

}  // namespace vantor::app
