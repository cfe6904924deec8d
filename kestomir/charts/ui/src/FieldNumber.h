#pragma once
// A number typed into a chart dialog's field: the whole text (surrounding blanks aside), read in the C locale
// whatever the user's locale; false, leaving out untouched, for anything else. "inf" and "nan" are refused
// too: a frame's range or a track's gain that is not finite would scale every point of it to nothing.
#include <QString>
#include <charconv>
#include <cmath>
#include <string>

namespace kestomir::charts::ui {

inline bool ParseFieldNumber(const QString& text, double& out) {
    const std::string s = text.trimmed().toStdString();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace kestomir::charts::ui
