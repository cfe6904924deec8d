#include "kestomir/histogram/ChartTexts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kestomir::histogram {

namespace {

// printf into a string of whatever length the conversion needs: the largest double printed with "%f"
// runs past 300 characters, so no fixed buffer is trusted. The numeric locale is the C one
// (common::UseCNumericLocale at program start).
std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace

std::string FixedWidthText(double value, int width, int decimals, bool removeBlanks) {
    width = std::clamp(width, 0, 64);
    decimals = std::clamp(decimals, 0, 7);
    std::string text = Printf("%-*.*f", std::max(0, width - decimals), decimals, value);
    if (removeBlanks) std::erase(text, ' ');
    if (text.size() > static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width));
    return text;
}

std::string HistogramHeaderText(double bottom, double top) { return Printf("Range %2.f, %2.f", bottom, top); }

std::string XYHeaderText(double x, double y) { return Printf("X:%2.f Y:%2.f", x, y); }

std::string TestValueText(double value) { return Printf("%.3f", value); }

}  // namespace kestomir::histogram
