/*
 * Keeps the recent script folders, newest first, stored as numbered ScriptPath values in the
 * settings.
 */
#include "vantor/app/ScriptFolderHistory.h"

#include <algorithm>

namespace vantor::app {

std::string CScriptFolderHistory::ValueName(int index) { return "ScriptPath" + std::to_string(index); }

void CScriptFolderHistory::Load(const common::ISettingsStore& store) {
    entries_.clear();
    // Empty slots are skipped, so later folders move up: with slots 0 and 2 filled, the list has
    // two entries.
    for (int i = 0; i < kReadSlots; ++i) {
        std::string folder = store.ReadText(common::kVantorKey, ValueName(i));
        if (!folder.empty()) entries_.push_back(std::move(folder));
    }
}

void CScriptFolderHistory::Promote(const std::string& folder) {
    if (folder.empty()) return;
    auto found = std::find(entries_.begin(), entries_.end(), folder);
    if (found != entries_.end()) {
        // A swap, not a rotation: promoting C in [A, B, C] gives [C, B, A].
        std::iter_swap(entries_.begin(), found);
        return;
    }
    // A list read from older settings can hold more than the usual six; keep the newest.
    if (entries_.size() >= kMaxEntries) entries_.resize(kMaxEntries - 1);
    entries_.insert(entries_.begin(), folder);
}

void CScriptFolderHistory::Save(common::ISettingsStore& store) const {
    // Only the first kMaxEntries are written; slots above them keep whatever the store already
    // holds.
    const std::size_t count = std::min(entries_.size(), kMaxEntries);
    for (std::size_t i = 0; i < count; ++i)
        store.WriteText(common::kVantorKey, ValueName(static_cast<int>(i)), entries_[i]);
}

}  // namespace vantor::app
