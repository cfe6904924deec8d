#pragma once
// The main window's title texts.
#include <string>

namespace vantor::app {

inline constexpr const char* kProductVersionText = "Vantor 2.7.0";
inline constexpr const char* kFileLoadedTitle = "Vantor - File Loaded : ";
inline constexpr const char* kNotConnectedTitle = "Vantor - Not Connected";
// Width of the field the calibration title is right-aligned in.
inline constexpr int kCalibrationTitleWidth = 32;

// "%s [%s %s]": product and version, build date and time (as the compiler spells them).
std::string StartupTitle(const std::string& buildDate, const std::string& buildTime);
// The title of this build.
std::string StartupTitle();
// "Vantor - File Loaded : " and the calibration title right-aligned in 32 characters.
std::string FileLoadedTitle(const std::string& calibrationTitle);
// A title read from memory: the bytes up to the first zero.
std::string TitleFromBytes(const unsigned char* bytes, std::size_t length);

}  // namespace vantor::app
