#pragma once
// The configuration folder: settings.cfg and the stores (math functions, math constants, tracks), which are
// created empty when missing so that every later part finds them.
#include <filesystem>
#include <string>
#include <vector>

namespace kestomir::model {

class CConfigFolder {
  public:
    explicit CConfigFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& Path() const { return folder_; }
    std::filesystem::path SettingsFile() const;
    static const std::vector<std::string>& StoreNames();
    // Creates the folder and the missing stores; false with a message when it cannot.
    bool Prepare(std::string* error) const;

  private:
    std::filesystem::path folder_;
};

}  // namespace kestomir::model
