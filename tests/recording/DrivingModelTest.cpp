/*
 * Tests CDrivingModel, a seeded simulation of a car lapping a closed circuit. Each test builds a
 * model from a seed, advances it with Step and reads the SDriveState from State. The tests check
 * five things: the same seed gives identical results, a large Step matches many small ones, the
 * track from PositionAt closes at the origin facing heading 0, lateral acceleration equals
 * v²·curvature/g using CurvatureAt, and every channel stays in a plausible range over ten minutes.
 * Most limits are ranges, not exact values; only determinism and the derived accelerations are
 * checked to tight tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/DrivingModel.h"

namespace {

using common::CDrivingModel;
using common::SDriveState;

TEST(DrivingModel, SameSeedSameCarOtherSeedOtherLaps) {
    // a and b share seed 7 and must agree exactly (EXPECT_EQ on doubles, not NEAR); c differs from
    // them only in its seed.
    CDrivingModel a(7), b(7), c(8);
    for (int i = 0; i < 3000; ++i) {
        a.Step(0.1);
        b.Step(0.1);
        c.Step(0.1);
    }
    EXPECT_EQ(a.State().distanceM, b.State().distanceM);
    EXPECT_EQ(a.State().engineRpm, b.State().engineRpm);
    EXPECT_EQ(a.State().latitudeDeg, b.State().latitudeDeg);
    // Only distance is compared for c: after 3000 steps of 0.1 s (300 s of driving), another seed
    // must have covered a different distance.
    EXPECT_NE(a.State().distanceM, c.State().distanceM);
}

TEST(DrivingModel, LargeStepIsSubdividedLikeSmallSteps) {
    CDrivingModel a(3), b(3);
    // One 5 s step against 500 steps of 0.01 s. They agree within 1e-6 m only if Step follows the
    // same path for a large interval as for many small ones.
    a.Step(5.0);
    for (int i = 0; i < 500; ++i) b.Step(0.01);
    EXPECT_NEAR(a.State().distanceM, b.State().distanceM, 1e-6);
    // The clock must still advance by the full 5 s requested.
    EXPECT_NEAR(a.State().timeS, 5.0, 1e-9);
}

TEST(DrivingModel, EveryLapEndsWhereItStarted) {
    CDrivingModel model(11);
    // LapLengthM is pure track geometry, so no stepping is needed before it.
    const double length = model.LapLengthM();
    EXPECT_GT(length, 2000);
    EXPECT_LT(length, 8000);
    // The outputs start away from the expected values, so the checks fail if PositionAt leaves one
    // of them untouched.
    double x = 1, y = 1, heading = 1;
    // The position 1e-7 m before the full length must be within 1 mm of the origin with heading 0
    // (sin 0, cos 1), so the lap closes in both position and direction.
    model.PositionAt(length - 1e-7, x, y, heading);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    EXPECT_NEAR(std::sin(heading), 0, 1e-6);
    EXPECT_NEAR(std::cos(heading), 1, 1e-6);

    // Each time the lap counter moves the car is just past the start line, at the origin of the GPS position.
    int lastLap = 0, laps = 0;
    // lastLapStart holds the time of the previous lap change; the loop steps at 0.01 s until the
    // counter has moved five times.
    double lastLapStart = 0;
    while (laps < 5) {
        model.Step(0.01);
        const SDriveState& st = model.State();
        if (st.lap != lastLap) {
            lastLap = st.lap;
            ++laps;
            // Latitude difference converted to metres at about 111320 m per degree; only the
            // north-south offset is checked here.
            const double metresNorth = (st.latitudeDeg - CDrivingModel::kOriginLatitudeDeg) * 111320.0;
            EXPECT_LT(std::abs(metresNorth), 1.0) << "lap " << st.lap;
            EXPECT_LT(st.lapDistanceM, 1.0);
            // The first interval runs from time zero rather than from a lap change, so only the
            // later ones are bounded.
            const double lapTime = st.timeS - lastLapStart;
            if (laps > 1) {  // flying laps: a sensible lap time for a few km
                EXPECT_GT(lapTime, 50);
                EXPECT_LT(lapTime, 200);
            }
            lastLapStart = st.timeS;
        }
    }
    // After five changes, total distance is five lap lengths plus the distance into the current
    // lap; the tolerance is relative, 1e-6 of the total.
    EXPECT_NEAR(model.State().distanceM, 5 * length + model.State().lapDistanceM, 1e-6 * 5 * length);
}

TEST(DrivingModel, LateralAccelerationFollowsSpeedAndCurvature) {
    CDrivingModel model(5);
    double maxLat = 0;
    // 20000 steps of 0.01 s, i.e. 200 s of driving.
    for (int i = 0; i < 20000; ++i) {
        model.Step(0.01);
        const SDriveState& st = model.State();
        const double v = st.speedKmh / 3.6;
        // latAccG must come from the state's own speed and the curvature at its lap position, in
        // units of 9.81 m/s². For example, 30 m/s on a curvature of 0.01 per metre gives 900 ×
        // 0.01 / 9.81 ≈ 0.92 g.
        ASSERT_NEAR(st.latAccG, v * v * model.CurvatureAt(st.lapDistanceM) / 9.81, 1e-9);
        // abs because the curvature, and so the acceleration, carries a sign for the turn
        // direction.
        maxLat = std::max(maxLat, std::abs(st.latAccG));
    }
    EXPECT_GT(maxLat, 1.0);  // corners are taken at the limit of grip
    EXPECT_LT(maxLat, 1.6);
}

TEST(DrivingModel, ValuesStayBoundedAndTemperaturesSettle) {
    CDrivingModel model(2);
    double maxSpeed = 0, maxRpm = 0, minBattery = 100, maxBattery = 0;
    int maxGear = 0;
    // prevSpeed starts at 0, so the first derivative check also requires the model to begin at
    // rest.
    double prevSpeed = 0;
    // Each step is checked against hard ASSERT limits, so the first out-of-range value stops the
    // test and is reported.
    for (int i = 0; i < 60000; ++i) {  // ten minutes
        model.Step(0.01);
        const SDriveState& st = model.State();
        maxSpeed = std::max(maxSpeed, st.speedKmh);
        maxRpm = std::max(maxRpm, st.engineRpm);
        maxGear = std::max(maxGear, st.gear);
        minBattery = std::min(minBattery, st.batteryV);
        maxBattery = std::max(maxBattery, st.batteryV);
        ASSERT_GE(st.speedKmh, 0);
        ASSERT_GE(st.throttlePct, 0);
        ASSERT_LE(st.throttlePct, 100);
        ASSERT_GE(st.gear, 1);
        ASSERT_LE(st.gear, 6);
        ASSERT_GT(st.engineRpm, 800);
        ASSERT_LT(st.engineRpm, 9500);
        ASSERT_LT(std::abs(st.lonAccG), 1.5);
        ASSERT_GE(st.courseDeg, 0);
        ASSERT_LT(st.courseDeg, 360);
        ASSERT_GT(st.lambda, 0.7);
        ASSERT_LT(st.lambda, 1.5);
        ASSERT_GE(st.satellites, 6);
        ASSERT_LE(st.satellites, 12);
        // longitudinal acceleration is the derivative of speed
        ASSERT_NEAR(st.lonAccG, (st.speedKmh - prevSpeed) / 3.6 / 0.01 / 9.81, 1e-6);
        prevSpeed = st.speedKmh;
        // The GPS position never wanders more than 0.02° of latitude or 0.03° of longitude from
        // the model's origin constants.
        ASSERT_NEAR(st.latitudeDeg, CDrivingModel::kOriginLatitudeDeg, 0.02);
        ASSERT_NEAR(st.longitudeDeg, CDrivingModel::kOriginLongitudeDeg, 0.03);
    }
    EXPECT_GT(maxSpeed, 180);
    EXPECT_LT(maxSpeed, 290);
    EXPECT_GT(maxRpm, 7000);
    EXPECT_GE(maxGear, 5);
    EXPECT_GT(minBattery, 13.3);
    EXPECT_LT(maxBattery, 14.3);
    // After ten minutes the water temperature must sit within 6 °C of 85.
    EXPECT_NEAR(model.State().waterTempC, 85, 6);
    EXPECT_GT(model.State().oilTempC, 70);
    EXPECT_LT(model.State().oilTempC, 106);
}

TEST(DrivingModel, LapTimesVaryALittleFromLapToLap) {
    CDrivingModel model(9);
    // Times of the first five lap changes; their four differences are the lap times compared
    // below.
    std::vector<double> starts;
    int lap = 0;
    while (starts.size() < 5) {
        model.Step(0.01);
        if (model.State().lap != lap) {
            lap = model.State().lap;
            starts.push_back(model.State().timeS);
        }
    }
    double minT = 1e9, maxT = 0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        minT = std::min(minT, starts[i] - starts[i - 1]);
        maxT = std::max(maxT, starts[i] - starts[i - 1]);
    }
    // The spread between the fastest and slowest lap must exceed 0.05 s yet stay under 5% of the
    // fastest lap.
    EXPECT_GT(maxT - minT, 0.05);
    EXPECT_LT(maxT - minT, 0.05 * minT);
}

}  // namespace
