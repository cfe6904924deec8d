#pragma once
// A private temporary folder for a test, removed with everything in it when the test is done.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class CTemporaryFolder {
  public:
    // prefix: the start of the folder's name, to tell whose folder is left behind should a test crash.
    explicit CTemporaryFolder(const std::string& prefix = "suitetest") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~CTemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
