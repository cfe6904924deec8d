#pragma once
// Command numbers of the main window. Scripts and the command-state table see these numbers, so
// they keep their historical values.
namespace vantor::app {

inline constexpr int kCmdOpenCalOffline = 5010;      // "&Open Cal for Offline Edit"
inline constexpr int kCmdSaveCalAs = 5011;           // "Save Cal to File As..."
inline constexpr int kCmdProgramEcu = 5012;          // "Program ECU from File"
inline constexpr int kCmdCalibrationCompare = 5013;  // "Calibration Compare"
inline constexpr int kCmdRecord = 5014;              // "Record"
inline constexpr int kCmdConnect = 5020;             // "&Connect to ECU" / "&Disconnect from ECU"
inline constexpr int kCmdLaunchHelp = 5030;          // "&Launch Help"
inline constexpr int kCmdAbout = 5032;
inline constexpr int kCmdSearch = 32852;              // "Search"
inline constexpr int kCmdCheckForUpdates = 57666;     // "&Check For Updates"
inline constexpr int kCmdCheckForUpdatesAlt = 32774;  // no menu shows it; runs the same handler
inline constexpr int kCmdEditCustomGauges = 32839;    // "Edit Custom Gauges"
inline constexpr int kCmdEditCustomPlots = 32841;     // "Edit Custom Plots"
inline constexpr int kCmdFullScreen = 1056;           // "Full screen"
inline constexpr int kCmdWindows = 11131;             // "&Windows..."
inline constexpr int kCmdLookFirst = 11210;           // the nine looks, 11210 to 11218
inline constexpr int kCmdLookLast = 11218;
inline constexpr int kCmdLockTraceCell = 1058;  // "Lock Trace Cell"
inline constexpr int kCmdExit = 57665;
inline constexpr int kOnlineCheckBoxId = 1036;  // the status bar's "Online" box

}  // namespace vantor::app
