/*
 * Builds the window title texts from a version text and build stamp, from a loaded calibration's
 * title, or from a byte buffer.
 */
#include "vantor/app/WindowTitles.h"

#include <cstring>

namespace vantor::app {

std::string StartupTitle(const std::string& buildDate, const std::string& buildTime) {
    return std::string(kProductVersionText) + " [" + buildDate + " " + buildTime + "]";
}

std::string StartupTitle() { return StartupTitle(__DATE__, __TIME__); }

std::string FileLoadedTitle(const std::string& calibrationTitle) {
    std::string field = calibrationTitle;
    // Shorter titles get leading blanks up to kCalibrationTitleWidth; with a width of 8, "ABC"
    // becomes five blanks then "ABC". Longer titles are kept whole.
    if (field.size() < static_cast<std::size_t>(kCalibrationTitleWidth))
        field.insert(0, kCalibrationTitleWidth - field.size(), ' ');
    return kFileLoadedTitle + field;
}

std::string TitleFromBytes(const unsigned char* bytes, std::size_t length) {
    if (bytes == nullptr) return {};
    const void* zero = std::memchr(bytes, 0, length);
    const std::size_t n =
        zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : length;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace vantor::app
