/*
 * Saves the open page paths under one settings key as numbered values View_001, View_002 and so
 * on, with the key's default value naming the current one. Load reads them back in number order.
 */
#include "vantor/app/OpenedViews.h"

#include <cstdio>

namespace vantor::app {

std::string SOpenedViews::CurrentPath() const {
    // Value names start at 1, so paths[0] matches View_001. The result is empty when the current
    // name matches no path.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (COpenedViews::ValueName(static_cast<int>(i) + 1) == currentValueName) return paths[i];
    return {};
}

std::string COpenedViews::ValueName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "View_%03d", number);
    return name;
}

void COpenedViews::Save(common::ISettingsStore& store, const std::vector<std::string>& paths, int current) {
    // Clearing the key first drops values left over from a longer earlier list, which Load would
    // otherwise go on reading.
    store.DeleteKey(kOpenedViewsKey);
    int number = 0;
    for (std::size_t i = 0; i < paths.size() && number < kMaxOpenedViews; ++i) {
        // Empty paths use no number, so the numbering has no gaps: {"a","","b"} with current 2
        // writes View_001=a, View_002=b and default View_002.
        if (paths[i].empty()) continue;
        const std::string name = ValueName(++number);
        store.WriteText(kOpenedViewsKey, name, paths[i]);
        if (static_cast<int>(i) == current) store.WriteText(kOpenedViewsKey, common::kDefaultValueName, name);
    }
}

SOpenedViews COpenedViews::Load(const common::ISettingsStore& store) {
    SOpenedViews views;
    views.currentValueName = store.ReadText(kOpenedViewsKey, common::kDefaultValueName);
    for (int n = 1; n <= kMaxOpenedViews; ++n) {
        std::string path = store.ReadText(kOpenedViewsKey, ValueName(n));
        // Stops at the first missing number, which relies on Save writing without gaps.
        if (path.empty()) break;
        views.paths.push_back(std::move(path));
    }
    return views;
}

}  // namespace vantor::app
