#pragma once
// The math function store: MATHFUNC.DAT (565-byte records) and MATHFUNC.IDX in the configuration folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestomir::math {

class CStoreFile;
class IMathNames;

struct SMathFunction {
    std::string name;
    std::string expression;
    double lowLimit = 0.0;
    double topLimit = 100.0;
    std::int32_t decimals = 2;
    std::string unit;
    std::string comment;
};

class CMathFunctionStore {
  public:
    static constexpr std::size_t kRecordSize = 565;

    CMathFunctionStore();
    ~CMathFunctionStore();
    // Reads the store of folder (missing files: empty). Without Open the store lives in memory only.
    bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    // Case-sensitive lookup; deleted entries are skipped.
    std::optional<SMathFunction> Find(const std::string& name) const;
    std::vector<SMathFunction> List() const;
    // Adds a function or replaces the one of the same name, after checking its fields and that its
    // expression compiles against names (with this function in place) and does not call itself.
    bool Define(const SMathFunction& function, const IMathNames& names, std::string* error = nullptr);
    bool Remove(const std::string& name, std::string* error = nullptr);

  private:
    std::unique_ptr<CStoreFile> file_;
};

}  // namespace kestomir::math
