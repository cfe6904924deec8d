#pragma once
// The pages open at the end of a session, kept in the subkey OpenedViews: values View_001, View_002, ...
// hold page paths (tree texts joined with "|"), and the key's default value names the value of the page
// that was current.
#include <string>
#include <vector>

#include "common/SettingsStore.h"

namespace vantor::app {

inline constexpr const char* kOpenedViewsKey = "SOFTWARE\\Morvane Ltd\\Vantor2\\OpenedViews";
// Restoring stops here even when more values exist.
inline constexpr int kMaxOpenedViews = 999;

struct SOpenedViews {
    std::vector<std::string> paths;
    std::string currentValueName;  // e.g. "View_002"; empty when none was current
    // The path of the page that was current, or empty.
    std::string CurrentPath() const;
};

class COpenedViews {
  public:
    // "View_%03d".
    static std::string ValueName(int number);

    // Replaces the stored session. An empty path (a page whose tree item is unknown) is skipped, so the
    // values stay numbered without gaps; current is an index into paths, or -1.
    static void Save(common::ISettingsStore& store, const std::vector<std::string>& paths, int current);
    // Reads View_001, View_002, ... until one is missing or empty.
    static SOpenedViews Load(const common::ISettingsStore& store);
};

}  // namespace vantor::app
