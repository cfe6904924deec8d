/*
 * Turns a key-sorted multimap index into a flat row list, with an upper-cased copy of each key
 * kept in a parallel vector. FindNext runs a case-insensitive substring search that resumes after
 * the last marked row.
 */
#include "vantor/pages/SearchList.h"

namespace vantor::pages {

// Rows follow the multimap's order, so duplicate keys keep their insertion order. Refilling clears
// the marked row.
void CSearchList::Fill(const std::multimap<std::string, SSearchEntry>& index) {
    rows_.clear();
    upperKeys_.clear();
    rows_.reserve(index.size());
    upperKeys_.reserve(index.size());
    for (const auto& [key, entry] : index) {
        rows_.push_back(entry);
        rows_.back().key = key;
        upperKeys_.push_back(UpperAscii(key));
    }
    marked_ = -1;
}

// The row must be below the row count; any column past 3 gives the script.
const std::string& CSearchList::Cell(std::size_t row, int column) const {
    const SSearchEntry& e = rows_[row];
    switch (column) {
        case 0:
            return e.key;
        case 1:
            return e.variable;
        case 2:
            return e.group;
        case 3:
            return e.page;
        default:
            return e.script;
    }
}

// Only ASCII a–z change; UTF-8 multibyte sequences pass through untouched.
std::string CSearchList::UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string CSearchList::SearchText(std::string_view typed) {
    // Only the first line is searched, limited to kMaxSearchCharacters characters.
    const std::size_t lineEnd = typed.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) typed = typed.substr(0, lineEnd);
    // Count characters, not bytes: a UTF-8 sequence is one lead byte and its continuation bytes.
    std::size_t characters = 0;
    std::size_t end = 0;
    while (end < typed.size()) {
        if ((static_cast<unsigned char>(typed[end]) & 0xC0) != 0x80) {
            if (characters == kMaxSearchCharacters) break;
            ++characters;
        }
        ++end;
    }
    return UpperAscii(typed.substr(0, end));
}

int CSearchList::FindNext(std::string_view typed) {
    const std::string wanted = SearchText(typed);
    // There is no wrap-around: after the last match the result is -1, and the next call starts
    // again at row 0. An empty search text matches any row.
    const std::size_t start = marked_ < 0 ? 0 : static_cast<std::size_t>(marked_) + 1;
    marked_ = -1;
    for (std::size_t row = start; row < upperKeys_.size(); ++row) {
        if (upperKeys_[row].find(wanted) != std::string::npos) {
            marked_ = static_cast<int>(row);
            break;
        }
    }
    return marked_;
}

}  // namespace vantor::pages
