#pragma once
// The recent script folders: ScriptPath0 is the folder in use, ScriptPath1... the earlier ones,
// most recent first.
#include <cstddef>
#include <string>
#include <vector>

#include "common/SettingsStore.h"

namespace vantor::app {

class CScriptFolderHistory {
  public:
    // Slots read back (ScriptPath0 ... ScriptPath12) and the most the list keeps when a folder is added.
    static constexpr int kReadSlots = 13;
    static constexpr std::size_t kMaxEntries = 6;

    // "ScriptPath%d".
    static std::string ValueName(int index);

    // The non-empty values ScriptPath0 ... ScriptPath12, in that order.
    void Load(const common::ISettingsStore& store);
    // Makes folder the head: a folder already listed swaps places with the head; a new one is
    // added at the head, dropping the oldest entries so that at most kMaxEntries remain.
    void Promote(const std::string& folder);
    // Writes the first kMaxEntries entries as ScriptPath0, 1, ...; higher values are left alone.
    void Save(common::ISettingsStore& store) const;

    const std::vector<std::string>& Entries() const { return entries_; }
    std::string Head() const { return entries_.empty() ? std::string() : entries_.front(); }

  private:
    std::vector<std::string> entries_;
};

}  // namespace vantor::app
