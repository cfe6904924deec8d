#pragma once
// The rows of the search dialog and the search over them, without the dialog: one row per search
// index entry in index order, a marked row, and the search that steps from the row after the marked
// one to the next row whose key contains the typed text (letter case ignored).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vantor/pages/LuaScriptsHelper.h"

namespace vantor::pages {

// The dialog's columns, in order.
inline constexpr const char* kSearchColumnTitles[5] = {"Page / Variable", "Variable", "Group", "Page",
                                                       "Script"};
// The search text is the edit's first line, cut at this many characters.
inline constexpr std::size_t kMaxSearchCharacters = 49;

class CSearchList {
  public:
    CSearchList() = default;
    explicit CSearchList(const std::multimap<std::string, SSearchEntry>& index) { Fill(index); }

    void Fill(const std::multimap<std::string, SSearchEntry>& index);
    std::size_t Size() const { return rows_.size(); }
    const SSearchEntry& Row(std::size_t row) const { return rows_[row]; }
    // A row's column 0..4 as the dialog shows it.
    const std::string& Cell(std::size_t row, int column) const;

    // Upper case for ASCII letters only: other bytes (UTF-8 sequences) stay as they are.
    static std::string UpperAscii(std::string_view text);
    // What is searched for: the first line of typed, at most 49 characters (not bytes), upper case.
    static std::string SearchText(std::string_view typed);

    // Searches from the row after the marked one (the first row when none is marked). The found row
    // becomes the marked row; -1 and no marked row when no further row matches.
    int FindNext(std::string_view typed);
    int Marked() const { return marked_; }
    void Mark(int row) { marked_ = (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) ? row : -1; }
    void Unmark() { marked_ = -1; }

  private:
    std::vector<SSearchEntry> rows_;
    std::vector<std::string> upperKeys_;  // column 0 in upper case, made once when filled
    int marked_ = -1;
};

}  // namespace vantor::pages
