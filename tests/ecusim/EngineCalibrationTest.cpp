// The simulated engine runs as the ECU's calibration says: rev limit, fuel map, lambda target.
#include <gtest/gtest.h>

#include <cmath>

#include "BoxTestSupport.h"
#include "EngineCalibration.h"

namespace ecusim::test {
namespace {

constexpr std::uint32_t kBase = kRamCalibration;
constexpr double kRpm16[16] = {500,  800,  1200, 1600, 2000, 2500, 3000, 3500,
                               4000, 4500, 5000, 5500, 6000, 6500, 7200, 8000};
constexpr double kKpa16[16] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 225, 250};

// A fuel map that gives the engine exactly what it needs, scaled by richness; axes as the example.
void FuelMap(CEcuMemory& memory, double richness) {
    for (std::uint32_t i = 0; i < 16; ++i) {
        memory.PokeWord(kBase + calibration::kFuelRpmAxis + 2 * i, static_cast<std::uint16_t>(kRpm16[i]));
        memory.PokeWord(kBase + calibration::kFuelKpaAxis + 2 * i,
                        static_cast<std::uint16_t>(kKpa16[i] * 10));
    }
    for (std::uint32_t r = 0; r < 16; ++r)
        for (std::uint32_t c = 0; c < 16; ++c) {
            const double ms = 0.9 + richness * CEngineCalibration::NeededFuelMs(kKpa16[r], kRpm16[c]);
            memory.PokeWord(kBase + calibration::kFuelMap + 2 * (r * 16 + c),
                            static_cast<std::uint16_t>(std::lround(ms * 100)));
        }
}

void LambdaTable(CEcuMemory& memory, std::uint16_t lambdaX1000) {
    for (std::uint32_t i = 0; i < 144; ++i) {
        memory.PokeByte(kBase + calibration::kLambdaMap + 2 * i,
                        static_cast<std::uint8_t>(lambdaX1000 & 0xFF));
        memory.PokeByte(kBase + calibration::kLambdaMap + 2 * i + 1,
                        static_cast<std::uint8_t>(lambdaX1000 >> 8));
    }
}

common::SDriveState Driving(double rpm, double throttle, double kpa) {
    common::SDriveState s;
    s.engineRpm = rpm;
    s.throttlePct = throttle;
    s.manifoldKPa = kpa;
    s.lambda = 1.23;
    return s;
}

TEST(EngineCalibration, ABlankCalibrationLeavesTheModelAlone) {
    CEcuMemory memory;
    const common::SDriveState in = Driving(9500, 80, 95);
    const common::SDriveState out = CEngineCalibration(memory, kBase).Apply(in);
    EXPECT_EQ(out.engineRpm, 9500);
    EXPECT_EQ(out.lambda, 1.23);
}

TEST(EngineCalibration, TheRevLimiterHoldsTheEngineSpeed) {
    CEcuMemory memory;
    memory.PokeWord(kBase + calibration::kRevLimit, 6500);
    const CEngineCalibration engine(memory, kBase);
    EXPECT_EQ(engine.Apply(Driving(7800, 90, 95)).engineRpm, 6500);
    EXPECT_EQ(engine.Apply(Driving(5000, 90, 95)).engineRpm, 5000);
}

TEST(EngineCalibration, MixtureFollowsTheLambdaTargetAndTheFuelMap) {
    CEcuMemory memory;
    FuelMap(memory, 1.0);
    LambdaTable(memory, 900);
    const CEngineCalibration engine(memory, kBase);
    struct SCase {
        double rpm, throttle, kpa;
    };
    for (const SCase& c : {SCase{3000, 40, 70}, SCase{5500, 90, 100}, SCase{2250, 25, 55}}) {
        EXPECT_NEAR(engine.Apply(Driving(c.rpm, c.throttle, c.kpa)).lambda, 0.9, 0.02) << c.rpm;
    }
    // Ten per cent more fuel in the map: richer by as much.
    FuelMap(memory, 1.1);
    EXPECT_NEAR(engine.Apply(Driving(3000, 40, 70)).lambda, 0.9 / 1.1, 0.02);
    // A leaner target shows as a leaner mixture.
    FuelMap(memory, 1.0);
    LambdaTable(memory, 1050);
    EXPECT_NEAR(engine.Apply(Driving(3000, 40, 70)).lambda, 1.05, 0.02);
    // On overrun the injectors are cut: the model's mixture stands.
    EXPECT_EQ(engine.Apply(Driving(3000, 0, 30)).lambda, 1.23);
}

TEST(EngineCalibration, TheBoxReportsWhatItsRamCalibrationMakesOfTheEngine) {
    SBoxFixture fixture;
    CEcuMemory& memory = fixture.box.Memory();
    memory.PokeWord(kBase + calibration::kRevLimit, 3000);
    double highest = 0;
    for (int i = 0; i < 120; ++i) {
        fixture.box.Advance(0.5);
        highest = std::max<double>(highest, *memory.ReadWord(kLiveValues + live::kEngineRpm));
    }
    EXPECT_LE(highest, 3000);
    EXPECT_GE(highest, 2900);  // the car does reach the limiter
}

}  // namespace
}  // namespace ecusim::test
