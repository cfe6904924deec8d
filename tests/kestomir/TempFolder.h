#pragma once
// A private temporary folder, removed with everything in it when the test is done.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestomir::testing {

class CTempFolder {
  public:
    CTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestomirtest-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~CTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace kestomir::testing
