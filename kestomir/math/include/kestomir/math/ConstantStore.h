#pragma once
// The constant store: MATHCONS.DAT (285-byte records) and MATHCONS.IDX in the configuration folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestomir::math {

class CStoreFile;

struct SMathConstant {
    std::string name;
    double value = 1.0;
    std::string comment;
};

class CMathConstantStore {
  public:
    static constexpr std::size_t kRecordSize = 285;

    CMathConstantStore();
    ~CMathConstantStore();
    bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    std::optional<SMathConstant> Find(const std::string& name) const;
    std::vector<SMathConstant> List() const;
    // Adds a constant or replaces the value and comment of the one of the same name.
    bool Define(const SMathConstant& constant, std::string* error = nullptr);
    bool Remove(const std::string& name, std::string* error = nullptr);

  private:
    std::unique_ptr<CStoreFile> file_;
};

}  // namespace kestomir::math
