#include "EngineCalibration.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ecusim {

namespace {

constexpr double kDeadTimeMs = 0.9;  // the injectors' opening time, no fuel delivered
constexpr std::array<double, 12> kLambdaRpm = {800,  1500, 2000, 2500, 3000, 3500,
                                               4000, 5000, 6000, 7000, 7500, 8000};
constexpr std::array<double, 12> kLambdaThrottle = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// Index below x and the fraction towards the next point of an increasing axis (clamped at its ends).
template <typename Axis>
std::pair<std::size_t, double> Locate(const Axis& axis, double x) {
    const std::size_t n = axis.size();
    if (x <= axis[0]) return {0, 0.0};
    if (x >= axis[n - 1]) return {n - 2, 1.0};
    std::size_t i = 0;
    while (i + 2 < n && x >= axis[i + 1]) ++i;
    return {i, (x - axis[i]) / (axis[i + 1] - axis[i])};
}

template <typename Axis>
bool Increasing(const Axis& axis) {
    for (std::size_t i = 1; i < axis.size(); ++i)
        if (!(axis[i] > axis[i - 1])) return false;
    return true;
}

}  // namespace

CEngineCalibration::CEngineCalibration(const CEcuMemory& memory, std::uint32_t base)
    : memory_(memory), base_(base) {}

double CEngineCalibration::NeededFuelMs(double kpa, double rpm) {
    // Volumetric efficiency of the engine: best around 5500 rpm.
    const double x = (rpm - 5500) / 4000;
    return 12.5 * (kpa / 250) * (0.95 - 0.35 * x * x);
}

std::optional<double> CEngineCalibration::RevLimit() const {
    const auto limit = memory_.ReadWord(base_ + calibration::kRevLimit);
    if (!limit || *limit < 1000 || *limit > 20000) return std::nullopt;
    return static_cast<double>(*limit);
}

std::optional<double> CEngineCalibration::FuelMs(double kpa, double rpm) const {
    std::array<double, 16> rpmAxis{}, kpaAxis{};
    for (std::uint32_t i = 0; i < 16; ++i) {
        rpmAxis[i] = memory_.ReadWord(base_ + calibration::kFuelRpmAxis + 2 * i).value_or(0);
        kpaAxis[i] = memory_.ReadWord(base_ + calibration::kFuelKpaAxis + 2 * i).value_or(0) / 10.0;
    }
    if (!Increasing(rpmAxis) || !Increasing(kpaAxis)) return std::nullopt;
    const auto [r, fr] = Locate(kpaAxis, kpa);
    const auto [c, fc] = Locate(rpmAxis, rpm);
    auto cell = [this](std::size_t row, std::size_t column) {
        const auto at = static_cast<std::uint32_t>(calibration::kFuelMap + 2 * (row * 16 + column));
        return memory_.ReadWord(base_ + at).value_or(0) / 100.0;
    };
    const double top = cell(r, c) + (cell(r, c + 1) - cell(r, c)) * fc;
    const double bottom = cell(r + 1, c) + (cell(r + 1, c + 1) - cell(r + 1, c)) * fc;
    const double ms = top + (bottom - top) * fr;
    if (!(ms > kDeadTimeMs)) return std::nullopt;
    return ms;
}

std::optional<double> CEngineCalibration::LambdaTarget(double rpm, double throttlePct) const {
    const auto [r, fr] = Locate(kLambdaThrottle, throttlePct);
    const auto [c, fc] = Locate(kLambdaRpm, rpm);
    bool usable = true;
    auto cell = [&](std::size_t row, std::size_t column) {
        std::uint8_t bytes[2] = {};
        memory_.ReadBlock(
            base_ + static_cast<std::uint32_t>(calibration::kLambdaMap + 2 * (row * 12 + column)), bytes, 2);
        const double lambda = (bytes[0] | (bytes[1] << 8)) / 1000.0;
        if (lambda < 0.5 || lambda > 2.0) usable = false;
        return lambda;
    };
    const double top = cell(r, c) + (cell(r, c + 1) - cell(r, c)) * fc;
    const double bottom = cell(r + 1, c) + (cell(r + 1, c + 1) - cell(r + 1, c)) * fc;
    if (!usable) return std::nullopt;
    return top + (bottom - top) * fr;
}

common::SDriveState CEngineCalibration::Apply(const common::SDriveState& model) const {
    common::SDriveState state = model;
    if (const auto limit = RevLimit(); limit && state.engineRpm > *limit) state.engineRpm = *limit;
    // On overrun the injectors are cut: the mixture is the model's (lean), whatever the maps say.
    if (state.throttlePct < 2) return state;
    const auto target = LambdaTarget(state.engineRpm, state.throttlePct);
    const auto fuel = FuelMs(state.manifoldKPa, state.engineRpm);
    if (!target && !fuel) return state;
    // The ECU scales the map's fuel for its lambda target; the engine burns what it gets against
    // what it needs, so a richer map or a richer target shows as a lower lambda.
    const double aim = target.value_or(1.0);
    double lambda = aim;
    if (fuel) {
        const double delivered = (*fuel - kDeadTimeMs) / aim;
        const double needed = NeededFuelMs(state.manifoldKPa, state.engineRpm);
        if (delivered > 0 && needed > 0) lambda = needed / delivered;
        state.injectionUs = (kDeadTimeMs + delivered) * 1000;
    }
    // The sensor's own ripple, as the model has it.
    lambda += 0.002 * std::sin(state.timeS * 7.0);
    state.lambda = std::clamp(lambda, 0.6, 1.6);
    return state;
}

}  // namespace ecusim
