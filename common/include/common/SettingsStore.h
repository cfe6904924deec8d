#pragma once
// Registry-style settings: values live under key paths such as
// "SOFTWARE\\Morvane Ltd\\Vantor2" or "SOFTWARE\\Morvane Ltd\\Vantor2\\OpenedViews".
// Every operation opens the key, does one thing and closes it, so two stores on the
// same backing (the program and the link library in one process) always agree.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace common {

// The name under which a key's default (unnamed) value is kept.
inline constexpr const char* kDefaultValueName = "Default";

inline constexpr const char* kVantorKey = "SOFTWARE\\Morvane Ltd\\Vantor2";
inline constexpr const char* kKestomirKey = "SOFTWARE\\Morvane Ltd\\Kestomir";
inline constexpr const char* kKestomirDirectoriesKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Directories";

// Longest text a read returns (the registry reads into a 256-byte buffer).
inline constexpr std::size_t kMaxSettingText = 255;

class ISettingsStore {
  public:
    virtual ~ISettingsStore() = default;

    // Missing key or value reads as 0.
    virtual std::uint32_t ReadNumber(const std::string& key, const std::string& name) const = 0;
    // Missing key or value reads as empty; longer texts are cut to kMaxSettingText.
    virtual std::string ReadText(const std::string& key, const std::string& name) const = 0;
    virtual bool WriteText(const std::string& key, const std::string& name, const std::string& value) = 0;
    virtual bool WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) = 0;

    virtual bool HasValue(const std::string& key, const std::string& name) const = 0;
    virtual std::vector<std::string> ValueNames(const std::string& key) const = 0;
    virtual std::vector<std::string> SubKeys(const std::string& key) const = 0;
    virtual bool DeleteValue(const std::string& key, const std::string& name) = 0;
    // Deletes the key with its values and subkeys.
    virtual bool DeleteKey(const std::string& key) = 0;
};

// Backed by QSettings in the platform's native format: the registry on Windows,
// "$XDG_CONFIG_HOME/<organisation>/<application>.conf" elsewhere. A key path
// "SOFTWARE\\<organisation>\\<application>\\a\\b" maps to group "a/b" of that file.
class CQtSettingsStore final : public ISettingsStore {
  public:
    std::uint32_t ReadNumber(const std::string& key, const std::string& name) const override;
    std::string ReadText(const std::string& key, const std::string& name) const override;
    bool WriteText(const std::string& key, const std::string& name, const std::string& value) override;
    bool WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) override;
    bool HasValue(const std::string& key, const std::string& name) const override;
    std::vector<std::string> ValueNames(const std::string& key) const override;
    std::vector<std::string> SubKeys(const std::string& key) const override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    bool DeleteKey(const std::string& key) override;
};

// In memory, for tests. Values keep the kind they were written with, as the registry does:
// a text read of a number value gives empty, a number read of a text value gives 0.
class CMemorySettingsStore final : public ISettingsStore {
  public:
    std::uint32_t ReadNumber(const std::string& key, const std::string& name) const override;
    std::string ReadText(const std::string& key, const std::string& name) const override;
    bool WriteText(const std::string& key, const std::string& name, const std::string& value) override;
    bool WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) override;
    bool HasValue(const std::string& key, const std::string& name) const override;
    std::vector<std::string> ValueNames(const std::string& key) const override;
    std::vector<std::string> SubKeys(const std::string& key) const override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    bool DeleteKey(const std::string& key) override;

  private:
    struct SValue {
        bool isNumber = false;
        std::uint32_t number = 0;
        std::string text;
    };
    mutable std::mutex mutex_;
    // Keys are compared without regard to letter case, as registry keys are.
    std::map<std::string, std::map<std::string, SValue>> keys_;
};

// Case-folded, backslash-normalised form of a key path ("a\\b\\" -> "a\\b").
std::string NormaliseKeyPath(const std::string& key);

}  // namespace common
