/*
 * Two in-place smoothers for float series in which non-finite values mark gaps. Smooth takes a
 * moving mean from prefix sums and turns any window that holds a gap into NaN. FftSmooth leaves
 * the first value alone, bridges gaps, removes the straight line between the ends, damps
 * frequencies with kiss_fftr, then restores the line and the gaps.
 */
#include "kestomir/math/Smoothing.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace kestomir::math {

void Smooth(std::span<float> values, int step) {
    if (step < 2 || values.empty()) return;
    const std::size_t n = values.size();
    // The window for index i is [i-h, i+h), 2h values: for step 5, h is 2 and i=2 averages values
    // 0 to 3. The first h values stay unchanged.
    const std::size_t h = static_cast<std::size_t>(step / 2);
    // Prefix sums of the finite values and counts of the gaps: O(n) for any step, and a gap spoils only
    // the windows that hold it.
    std::vector<double> sum(n + 1, 0.0);
    std::vector<std::size_t> gaps(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const bool finite = std::isfinite(values[i]);
        sum[i + 1] = sum[i] + (finite ? values[i] : 0.0);
        gaps[i + 1] = gaps[i] + (finite ? 0 : 1);
    }
    const auto mean = [&](std::size_t from, std::size_t to) {  // [from, to)
        if (gaps[to] != gaps[from]) return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>((sum[to] - sum[from]) / static_cast<double>(to - from));
    };
    // Writing in place does not disturb later windows, because mean reads only the prefix arrays.
    for (std::size_t i = h; i < n; ++i) {
        if (i + h < n) {  // i <= n - h - 1
            values[i] = mean(i - h, i + h);
        } else {
            // Near the end the window shrinks to stay around i: with n=10 and step 4, i=8 gives
            // f=1 and averages values 7 and 8, and i=9 gives f=0, so the last value stays.
            const std::size_t f = (n - i) / 2;
            if (f > 0) values[i] = mean(i - f, i + f);
        }
    }
}

void FftSmooth(std::span<float> values, double step) {
    // At least 3 values are needed so that y holds 2 and the slope below has a nonzero divisor;
    // step 0 keeps every frequency.
    if (values.size() < 3 || !std::isfinite(step) || step < 0.0) return;
    // values[0] takes no part and is never written.
    const std::span<float> y = values.subspan(1);
    const std::size_t n = y.size();
    // Bridge gaps by straight lines between their finite neighbours; remember them to restore.
    std::vector<std::size_t> gapAt;
    std::size_t lastFinite = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(y[i])) {
            // Leading gaps take the first finite value; inner gaps get the straight line between
            // their neighbours.
            if (lastFinite == n && i > 0)
                for (std::size_t j = 0; j < i; ++j) y[j] = y[i];
            else if (lastFinite != n && lastFinite + 1 < i)
                for (std::size_t j = lastFinite + 1; j < i; ++j)
                    y[j] = y[lastFinite] + (y[i] - y[lastFinite]) * static_cast<float>(j - lastFinite) /
                                               static_cast<float>(i - lastFinite);
            lastFinite = i;
        } else {
            gapAt.push_back(i);
        }
    }
    if (lastFinite == n) return;  // nothing but gaps
    for (std::size_t j = lastFinite + 1; j < n; ++j) y[j] = y[lastFinite];

    const double limit = std::min(step, 1e6);
    // The data is followed by at least 2·limit zeros and m is a power of two: with n=100 and step
    // 10, nmin is 120 and m is 128.
    const std::size_t nmin = n + static_cast<std::size_t>(2.0 * limit + 0.5);
    std::size_t m = 2;
    while (m < nmin) m *= 2;
    const std::size_t half = m / 2;
    const double first = y[0], last = y[n - 1], slope = (last - first) / static_cast<double>(n - 1);
    // The transform pads to m values, so it works in a buffer of its own, never past the channel.
    std::vector<float> buffer(m, 0.0f);
    // Subtracting the line through the first and last values makes both ends 0, so the data meets
    // the zero padding without a jump.
    for (std::size_t j = 0; j < n; ++j) buffer[j] = static_cast<float>(y[j] - (first + slope * j));
    std::vector<kiss_fft_cpx> spectrum(half + 1);
    const std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, decltype(&kiss_fftr_free)> forward(
        kiss_fftr_alloc(static_cast<int>(m), 0, nullptr, nullptr), &kiss_fftr_free);
    const std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, decltype(&kiss_fftr_free)> inverse(
        kiss_fftr_alloc(static_cast<int>(m), 1, nullptr, nullptr), &kiss_fftr_free);
    if (!forward || !inverse) return;
    kiss_fftr(forward.get(), buffer.data(), spectrum.data());
    // The inverse transform multiplies by m: every factor carries 1/m.
    const double scale = 1.0 / static_cast<double>(m);
    // fac = 1 - c·j² reaches 0 at j = m/limit: for m=128 and limit 10, bins 1 to 12 are damped and
    // 13 upward are zeroed; once cut, every higher bin stays zero.
    const double c = (limit / static_cast<double>(m)) * (limit / static_cast<double>(m));
    spectrum[0].r = static_cast<float>(spectrum[0].r * scale);
    spectrum[0].i = 0.0f;
    bool cut = false;
    for (std::size_t j = 1; j < half; ++j) {
        double fac = 0.0;
        if (!cut) {
            fac = 1.0 - c * static_cast<double>(j) * static_cast<double>(j);
            if (fac <= 0.0) {
                fac = 0.0;
                cut = true;
            }
        }
        spectrum[j].r = static_cast<float>(spectrum[j].r * fac * scale);
        spectrum[j].i = static_cast<float>(spectrum[j].i * fac * scale);
    }
    // At j = m/2, c·j² equals limit²/4, the same curve as the loop; the DC and Nyquist bins of
    // real data are real, so their imaginary parts are cleared.
    const double nyquist = std::max(0.0, 1.0 - 0.25 * limit * limit);
    spectrum[half].r = static_cast<float>(spectrum[half].r * nyquist * scale);
    spectrum[half].i = 0.0f;
    kiss_fftri(inverse.get(), spectrum.data(), buffer.data());
    for (std::size_t j = 0; j < n; ++j) y[j] = static_cast<float>(buffer[j] + (first + slope * j));
    for (std::size_t j : gapAt) y[j] = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace kestomir::math
