// Speed channel search and the integration of speed to distance.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kestomir/math/Distance.h"

namespace kestomir::math {
namespace {

TEST(Distance, ConstantSpeed) {
    const std::vector<float> speed(1000, 36.0f);  // 0.1 m per tick
    const SDistance d = IntegrateDistance(speed, speed.size());
    ASSERT_EQ(d.metres.size(), 1000u);
    EXPECT_EQ(d.lapDistance, 99);
    EXPECT_EQ(d.metres[998], 99);
    EXPECT_EQ(d.metres[999], 99);
    EXPECT_EQ(d.metres[0], 0);
    EXPECT_EQ(d.metres[500], 50);
    for (std::size_t i = 1; i < d.metres.size(); ++i) EXPECT_LE(d.metres[i - 1], d.metres[i]);
}

TEST(Distance, StandingStartWithTheCutterOn) {
    std::vector<float> speed(100, 0.0f);
    speed.resize(1000, 36.0f);
    // From a standstill the first value is taken as it is; the filter does not hold the car at 0.
    const SDistance cut = BuildDistance(speed, {false, 20, true, 10.0}, speed.size());
    EXPECT_EQ(cut.lapDistance, 89);  // 0.05 m for the step, then 899 ticks of 0.1 m
    EXPECT_EQ(cut.lapDistance, IntegrateDistance(speed, speed.size()).lapDistance);
}

TEST(Distance, CutterLimitsJumps) {
    std::vector<float> speed{100, 150, 150, 112};
    EXPECT_EQ(CutSpeed(speed, 10), 2u);
    EXPECT_EQ(speed, (std::vector<float>{100, 105, 110.25f, 112}));  // each jump moves half of 10 %
    std::vector<float> fromStop{0, 50, 50};
    EXPECT_EQ(CutSpeed(fromStop, 10), 0u);
    EXPECT_EQ(fromStop, (std::vector<float>{0, 50, 50}));
}

TEST(Distance, LongLapsSaturate) {
    const std::vector<float> speed(360000, 300.0f);  // an hour at 300 km/h: 300 km
    const SDistance d = IntegrateDistance(speed, speed.size());
    EXPECT_EQ(d.lapDistance, 65535);
    EXPECT_EQ(d.metres.back(), 65535);
    for (std::size_t i = 1; i < d.metres.size(); ++i) ASSERT_LE(d.metres[i - 1], d.metres[i]) << i;
    EXPECT_EQ(d.metres[78700], 65535);  // 65535 m after about 78642 ticks of 0.8333 m
    EXPECT_EQ(d.metres[78000], 65000);
}

TEST(Distance, SmoothingOffIntegratesTheRawSpeed) {
    std::vector<float> speed;
    for (int i = 0; i < 500; ++i) speed.push_back(i % 2 ? 100.0f : 0.0f);
    const SDistance raw = IntegrateDistance(speed, speed.size());
    EXPECT_EQ(BuildDistance(speed, {false, 20, false, 0}, speed.size()).metres, raw.metres);
    EXPECT_EQ(raw.lapDistance, 69);  // 499 intervals of 50 / 360 m
}

TEST(Distance, GapsAndLengths) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SDistance d = IntegrateDistance(std::vector<float>{36, nan, 36, 36}, 4);
    EXPECT_EQ(d.lapDistance, 0);  // 0.3 m: a gap holds the last speed
    const SDistance longer = IntegrateDistance(std::vector<float>(11, 360.0f), 15);
    EXPECT_EQ(longer.metres.size(), 15u);
    EXPECT_EQ(longer.metres[9], 10);
    EXPECT_EQ(longer.metres[14], 10);
    EXPECT_TRUE(IntegrateDistance({}, 0).metres.empty());
    EXPECT_EQ(IntegrateDistance(std::vector<float>{50}, 1).metres, std::vector<std::uint16_t>{0});
}

TEST(Distance, SpeedChannelSearch) {
    const std::vector<std::string> lower{"RPM", "speed", "TPS"};
    EXPECT_EQ(FindSpeedChannel(lower, {}), 1);
    const std::vector<std::string> aliased{"RPM", "VSS", "GPSV"};
    EXPECT_EQ(FindSpeedChannel(aliased, std::vector<std::string>{"WSPD", "gpsv"}), 2);
    EXPECT_EQ(FindSpeedChannel(aliased, std::vector<std::string>{"WSPD", "{END}", "GPSV"}), -1);
    EXPECT_EQ(FindSpeedChannel(std::vector<std::string>{"VSS", "Speed"}, std::vector<std::string>{"VSS"}), 1);

    std::map<std::string, std::string> registry{{"Alias#1", "WSPD"}, {"Alias#2", "GPSV"}};
    const auto read = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = registry.find(name);
        if (it == registry.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(FindSpeedChannel(aliased, ReadSpeedAliases(read)), 2);
    registry.erase("Alias#1");  // the list stops at the first missing value
    EXPECT_TRUE(ReadSpeedAliases(read).empty());
    EXPECT_EQ(FindSpeedChannel(aliased, ReadSpeedAliases(read)), -1);
}

}  // namespace
}  // namespace kestomir::math
