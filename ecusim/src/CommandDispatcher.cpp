/*
 * Keeps prefix handlers sorted with the longest prefix first and, among equal prefixes, the latest
 * added first. Dispatch tries every handler whose prefix the line starts with, and moves on to the
 * next one when a handler declines with nullopt.
 */
#include "CommandDispatcher.h"

#include <algorithm>

namespace ecusim {

void CCommandDispatcher::Add(std::string prefix, CBox::Handler handler) {
    SEntry entry{std::move(prefix), entries_.size(), std::move(handler)};
    entries_.push_back(std::move(entry));
    std::stable_sort(entries_.begin(), entries_.end(), [](const SEntry& a, const SEntry& b) {
        if (a.prefix.size() != b.prefix.size()) return a.prefix.size() > b.prefix.size();
        return a.order > b.order;
    });
}

std::optional<CBox::SAnswer> CCommandDispatcher::Dispatch(std::string_view line) const {
    for (const SEntry& entry : entries_) {
        if (!line.starts_with(entry.prefix)) continue;
        if (auto answer = entry.handler(line)) return answer;
    }
    return std::nullopt;
}

}  // namespace ecusim
