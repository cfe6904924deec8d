#include "kestomir/histogram/ChartTexts.h"

#include <cstdarg>
#include <cstdio>

#include "kestomir/model/ValueText.h"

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

// One rule for every fixed-width number the program shows, so a histogram label and the statistics window
// agree on the same value.
std::string FixedWidthText(double value, int width, int decimals, bool removeBlanks) {
    return model::FixedWidthValueText(value, width, decimals, removeBlanks);
}

std::string HistogramHeaderText(double bottom, double top) { return Printf("Range %2.f, %2.f", bottom, top); }

std::string XYHeaderText(double x, double y) { return Printf("X:%2.f Y:%2.f", x, y); }

std::string TestValueText(double value) { return Printf("%.3f", value); }

}  // namespace kestomir::histogram
