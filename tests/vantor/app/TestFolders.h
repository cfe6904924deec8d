#pragma once
// Temporary script folders and calibration files for the start-up tests.
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantor::app::testing {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The constants of a small ECU: a 256-byte calibration whose title is the first 32 bytes.
inline const char* kTestConstants =
    "TITLEOFFSET = 0\n"
    "TITLELENGTH = 32\n"
    "SAVECALLENGTH = 256\n"
    "SetMemSize(524288)\n";

// A 256-byte calibration holding title at offset 0 (zero-padded), and 0x5A at offset 100.
inline std::vector<std::uint8_t> CalibrationWithTitle(const std::string& title) {
    std::vector<std::uint8_t> bytes(256, 0);
    for (std::size_t i = 0; i < title.size() && i < 32; ++i) bytes[i] = static_cast<std::uint8_t>(title[i]);
    bytes[100] = 0x5A;
    return bytes;
}

class CTempFolder {
  public:
    CTempFolder() : dir_() {}
    std::filesystem::path Path() const { return std::filesystem::path(dir_.path().toStdString()); }
    std::filesystem::path operator/(const std::string& name) const { return Path() / name; }
    // A script folder with constants.lua (and a page script).
    std::string MakeScriptFolder(const std::string& name,
                                 const std::string& constants = kTestConstants) const {
        const auto folder = Path() / name;
        WriteText(folder / "constants.lua", constants);
        WriteText(folder / "var_engine.lua", "function Setup() end\n");
        return folder.string();
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace vantor::app::testing
