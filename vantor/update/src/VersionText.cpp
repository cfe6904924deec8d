/*
 * Parses dotted version texts into digit strings and compares them. It also builds version text
 * from a four-number file version, including this build's. ParseVersion splits on dots and checks
 * each part. CompareVersions reads missing parts as "0". FileVersionText keeps 16 bits of each
 * number.
 */
#include "vantor/update/VersionText.h"

#include <algorithm>

#include "vantor/update/BuildVersion.h"

namespace vantor::update {

std::optional<VersionParts> ParseVersion(std::string_view text) {
    VersionParts parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Catches "2..7", ".7", "2." and an empty text.
        if (part.empty()) return std::nullopt;
        if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Example: "007" has its first non-zero digit at 2 and gives "7". "000" gives npos, which
        // min cuts to 2, so it becomes "0".
        const std::size_t firstSignificant = std::min(part.find_first_not_of('0'), part.size() - 1);
        parts.emplace_back(part.substr(firstSignificant));
        // The check comes after appending, so "1.2.3.4.5" fails when the fifth part is added.
        if (parts.size() > kMaxVersionParts) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

int CompareVersions(const VersionParts& a, const VersionParts& b) {
    static const std::string kZero = "0";
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = i < a.size() ? a[i] : kZero;
        const std::string& y = i < b.size() ? b[i] : kZero;
        // Without leading zeros, the longer digit string is the larger number.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

std::string_view StripOneLineEnd(std::string_view text) {
    if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
    return text;
}

std::string FileVersionText(const unsigned (&parts)[4]) {
    unsigned p[4];
    // Example: 0x10005 is cut to 5.
    for (int i = 0; i < 4; ++i) p[i] = parts[i] & 0xFFFFu;
    const auto text = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += (i ? "." : "") + std::to_string(p[i]);
        return s;
    };
    if (p[2] != 0 || p[3] != 0) return text(4);
    if (p[0] != 0 || p[1] != 0) return text(2);
    return {};
}

std::string BuildVersionText() { return FileVersionText(kBuildVersion); }

}  // namespace vantor::update
