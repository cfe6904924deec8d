/*
 * Simulates one car lapping a fixed closed circuit and fills an SDriveState with speed, gear,
 * engine, temperature, battery and GPS readings. BuildCircuit lays the track out once as straight
 * and constant-curvature segments. PlanLap turns the track into a speed profile sampled every
 * metre, and it is replanned at each new lap with fresh per-corner grip and braking. Step cuts
 * elapsed time into substeps of at most 0.01 s; each SubStep chases the profile ahead of the car,
 * moves it along the lap and derives every reading from that motion. All randomness comes from one
 * seeded generator, so the readings depend only on the seed and the Step calls.
 */
#include "common/DrivingModel.h"

#include <algorithm>
#include <cmath>

namespace common {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.81;
constexpr double kProfileStepM = 1.0;
constexpr double kMaxSubStepS = 0.01;
constexpr double kTopSpeedMs = 80.0;     // where drag eats all the engine's thrust
constexpr double kMaxDriveAccMs2 = 7.0;  // at standstill, traction limited
constexpr double kBaseBrakeMs2 = 10.5;
constexpr double kBaseLateralG = 1.35;
// Metres per degree of latitude; SubStep shrinks the longitude degree by the cosine of the origin
// latitude.
constexpr double kMetresPerDegree = 111320.0;
constexpr double kTyreRadiusM = 0.31;
constexpr double kFinalDrive = 3.9;
constexpr double kGearRatios[] = {3.2, 2.3, 1.8, 1.45, 1.2, 1.0};
constexpr int kGearCount = 6;
constexpr double kUpshiftRpm = 8400;
constexpr double kDownshiftRpm = 6200;
// Caps how fast the acceleration may change: 80 m/s³ allows 0.8 m/s² of change per 0.01 s substep.
constexpr double kMaxJerkMs3 = 80.0;

double DragAcc(double v) { return kMaxDriveAccMs2 * (v / kTopSpeedMs) * (v / kTopSpeedMs); }
double DriveAccLimit(double v) { return std::max(0.3, kMaxDriveAccMs2 - DragAcc(v)); }
// Engine rpm for a road speed in a 1-based gear: wheel turns per minute times the gear ratio and
// the final drive. At 40 m/s, third gear gives about 8650 rpm and fourth about 6970 rpm.
double WheelRpm(double v, int gear) {
    return v / (2 * kPi * kTyreRadiusM) * 60.0 * kGearRatios[gear - 1] * kFinalDrive;
}

}  // namespace

// Starts the car at rest on the start line. The first lap is planned from 0 m/s, so the profile
// begins with a standing start. Water starts at 24 to 26 °C, oil at 22 to 24 °C and the satellite
// count at 8 to 10.
CDrivingModel::CDrivingModel(std::uint32_t seed) : rng_(0x9E3779B97F4A7C15ull ^ (std::uint64_t{seed} << 1)) {
    BuildCircuit();
    state_.waterTempC = 24.0 + 2 * Uniform();
    state_.oilTempC = 22.0 + 2 * Uniform();
    state_.batteryV = 13.8;
    state_.engineRpm = 1100;
    state_.latitudeDeg = kOriginLatitudeDeg;
    state_.longitudeDeg = kOriginLongitudeDeg;
    state_.satellites = 8 + static_cast<int>(Uniform() * 3);
    satelliteTimer_ = 20 + 20 * Uniform();
    PlanLap(0.0);
    double x = 0, y = 0, heading = 0;
    PositionAt(0, x, y, heading);
    state_.courseDeg = heading * 180 / kPi;
}

void CDrivingModel::BuildCircuit() {
    // Half of the circuit turns through 180 degrees; driving it twice brings the car back to the start line
    // (the second half is the first one rotated by 180 degrees), so every lap closes exactly.
    struct SPiece {
        double lengthM;
        double turnDeg;  // 0 on straights, positive to the right
    };
    // Arc length is the radius times the turn in radians, so the 90 degree turn of radius 45 m is
    // about 70.7 m long.
    const auto arc = [](double radius, double deg) {
        return SPiece{radius * std::abs(deg) * kPi / 180, deg};
    };
    const SPiece half[] = {{600, 0}, arc(45, 90),  {260, 0}, arc(90, -30), arc(90, 60), arc(90, -30),
                           {220, 0}, arc(120, 45), {160, 0}, arc(220, 45), {120, 0}};
    // Heading is measured from the +y axis, with sin giving x, so a positive turn rotates towards
    // +x. Each piece's end point uses the same formulas as PositionAt, so every segment starts
    // exactly where the one before it ended.
    double start = 0, x = 0, y = 0, heading = 0;
    segments_.clear();
    cornerCount_ = 0;
    for (int round = 0; round < 2; ++round) {
        for (const SPiece& piece : half) {
            SSegment seg;
            seg.startM = start;
            seg.lengthM = piece.lengthM;
            // Curvature is in radians per metre and signed like the turn; the 45 m arc gets
            // (π/2)/70.7 = 1/45.
            seg.curvature = piece.turnDeg == 0 ? 0.0 : (piece.turnDeg * kPi / 180) / piece.lengthM;
            seg.x0 = x;
            seg.y0 = y;
            seg.heading0 = heading;
            // Corners are numbered across both halves, giving 12, and PlanLap draws one grip value
            // for each.
            if (seg.curvature != 0) seg.corner = cornerCount_++;
            segments_.push_back(seg);
            start += piece.lengthM;
            const double d = seg.lengthM;
            if (seg.curvature == 0) {
                x = seg.x0 + d * std::sin(seg.heading0);
                y = seg.y0 + d * std::cos(seg.heading0);
            } else {
                x = seg.x0 +
                    (std::cos(seg.heading0) - std::cos(seg.heading0 + seg.curvature * d)) / seg.curvature;
                y = seg.y0 +
                    (std::sin(seg.heading0 + seg.curvature * d) - std::sin(seg.heading0)) / seg.curvature;
            }
            heading = seg.heading0 + seg.curvature * d;
        }
    }
    // About 3772 m: each half has 1360 m of straights and about 526 m of arcs.
    lapLength_ = start;
}

// Returns the last segment whose start is at or before s, and the first segment for any s below
// zero. The callers here wrap or clamp s into the lap first.
const CDrivingModel::SSegment& CDrivingModel::SegmentAt(double s) const {
    // Few segments: a linear search is clearer than a binary one and just as fast.
    for (std::size_t i = segments_.size(); i-- > 0;)
        if (s >= segments_[i].startM) return segments_[i];
    return segments_.front();
}

// Wraps s into [0, length) for negative s as well: fmod keeps the sign, so -10 on a length of 360
// gives 350. A non-positive length yields 0.
static double WrapDistance(double s, double length) {
    if (length <= 0) return 0;
    s = std::fmod(s, length);
    return s < 0 ? s + length : s;
}

double CDrivingModel::CurvatureAt(double lapDistanceM) const {
    return SegmentAt(WrapDistance(lapDistanceM, lapLength_)).curvature;
}

void CDrivingModel::PositionAt(double lapDistanceM, double& xM, double& yM, double& headingRad) const {
    const double s = WrapDistance(lapDistanceM, lapLength_);
    const SSegment& seg = SegmentAt(s);
    const double d = s - seg.startM;
    if (seg.curvature == 0) {
        xM = seg.x0 + d * std::sin(seg.heading0);
        yM = seg.y0 + d * std::cos(seg.heading0);
    } else {
        const double k = seg.curvature;
        xM = seg.x0 + (std::cos(seg.heading0) - std::cos(seg.heading0 + k * d)) / k;
        yM = seg.y0 + (std::sin(seg.heading0 + k * d) - std::sin(seg.heading0)) / k;
    }
    headingRad = seg.heading0 + seg.curvature * d;
}

// Advances rng_ as a counter and mixes the result; the top 53 bits are then scaled into [0, 1).
double CDrivingModel::Uniform() {
    // splitmix64: fully specified, so a seed gives the same car on every platform and library.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// Box-Muller: two uniforms give one standard normal sample. u1 is held above zero so that log
// never sees 0.
double CDrivingModel::Gaussian() {
    const double u1 = std::max(Uniform(), 1e-12);
    const double u2 = Uniform();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
}

// Builds profile_, the highest allowed speed at each metre, in three passes. First, corner limits
// from grip (v = sqrt(grip / curvature); the 45 m corner at 13.24 m/s² allows about 24.4 m/s).
// Second, a backward pass so the car can brake down to every later limit. Third, a forward pass so
// it accelerates no faster than DriveAccLimit from entrySpeedMs.
void CDrivingModel::PlanLap(double entrySpeedMs) {
    // The driver's lap: each corner taken with its own grip margin, one braking style for the lap.
    std::vector<double> cornerGrip(static_cast<std::size_t>(cornerCount_));
    // Grip is 1.35 g times 0.94 to 1.0, about 12.4 to 13.2 m/s²; braking is 10.5 m/s² times 0.92
    // to 1.05.
    for (double& g : cornerGrip) g = kBaseLateralG * kG * (0.94 + 0.06 * Uniform());
    const double brake = kBaseBrakeMs2 * (0.92 + 0.13 * Uniform());

    // One sample per metre plus one for the line. The last sample is looked up just short of
    // lapLength_ so it falls in the final segment.
    const std::size_t n = static_cast<std::size_t>(std::ceil(lapLength_ / kProfileStepM)) + 1;
    profile_.assign(n, kTopSpeedMs);
    for (std::size_t i = 0; i < n; ++i) {
        const SSegment& seg = SegmentAt(std::min(static_cast<double>(i) * kProfileStepM, lapLength_ - 1e-6));
        if (seg.curvature != 0)
            profile_[i] = std::min(kTopSpeedMs, std::sqrt(cornerGrip[static_cast<std::size_t>(seg.corner)] /
                                                          std::abs(seg.curvature)));
    }
    // Walking backwards, each point may be no faster than what braking at `brake` over one metre
    // can shed before the next point.
    for (std::size_t i = n - 1; i-- > 0;)
        profile_[i] =
            std::min(profile_[i], std::sqrt(profile_[i + 1] * profile_[i + 1] + 2 * brake * kProfileStepM));
    // The lap starts at the speed the car crossed the line with, so the forward pass grows from
    // that speed.
    profile_[0] = std::min(profile_[0], entrySpeedMs);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double v = profile_[i];
        profile_[i + 1] = std::min(profile_[i + 1], std::sqrt(v * v + 2 * DriveAccLimit(v) * kProfileStepM));
    }
}

// Interpolates linearly between metre samples. s is clamped, so a look-ahead past the line reads
// the last sample rather than the next lap's start.
double CDrivingModel::ProfileSpeedAt(double s) const {
    const double pos = std::clamp(s / kProfileStepM, 0.0, static_cast<double>(profile_.size() - 1));
    const std::size_t i = static_cast<std::size_t>(pos);
    if (i + 1 >= profile_.size()) return profile_.back();
    const double f = pos - static_cast<double>(i);
    return profile_[i] * (1 - f) + profile_[i + 1] * f;
}

// The negated test also rejects NaN. A step of 0.025 s runs as 0.01, 0.01 and 0.005 s; the 1e-12
// limit stops a float remainder from forcing one more tiny substep.
void CDrivingModel::Step(double dtS) {
    if (!(dtS > 0)) return;
    // Bounded so a wild argument cannot stall the caller for hours.
    dtS = std::min(dtS, 24.0 * 3600.0);
    while (dtS > 1e-12) {
        const double h = std::min(dtS, kMaxSubStepS);
        SubStep(h);
        dtS -= h;
    }
}

// Aims at the profile speed a short way ahead: twice the distance of this substep, and at least 1
// m. It takes the constant acceleration that reaches that speed there, clamped between 11.55 m/s²
// of braking and the drive limit. For example, at 40 m/s aiming for 30 m/s over 1 m needs -350
// m/s², which is clamped to -11.55. The jerk limit then moves it only 0.8 m/s² from the last
// value.
void CDrivingModel::SubStep(double h) {
    SDriveState& st = state_;
    const double v0 = speedMs_;
    const double look = std::max(2 * v0 * h, 1.0);
    const double target = ProfileSpeedAt(lapDistance_ + look);
    const double brakeLimit = kBaseBrakeMs2 * 1.1;
    double acc = std::clamp((target * target - v0 * v0) / (2 * look), -brakeLimit, DriveAccLimit(v0));
    // Feet move in tenths of a second: the change from full throttle to full braking is not instantaneous.
    acc = std::clamp(acc, lastAcc_ - kMaxJerkMs3 * h, lastAcc_ + kMaxJerkMs3 * h);
    lastAcc_ = acc;
    const double v1 = std::max(0.0, v0 + acc * h);
    speedMs_ = v1;
    // Trapezoidal step: the distance uses the mean of the speeds at both ends of the substep.
    lapDistance_ += 0.5 * (v0 + v1) * h;
    st.distanceM += 0.5 * (v0 + v1) * h;
    st.timeS += h;
    // Any overshoot past the line carries into the new lap, which is replanned from the speed the
    // car crossed the line with.
    if (lapDistance_ >= lapLength_) {
        lapDistance_ -= lapLength_;
        ++st.lap;
        PlanLap(v1);
    }

    st.speedKmh = v1 * 3.6;
    st.lapDistanceM = lapDistance_;
    st.curvature = CurvatureAt(lapDistance_);
    // Lateral acceleration v²·k in g, signed like the curvature (positive to the right).
    st.latAccG = v1 * v1 * st.curvature / kG;
    st.lonAccG = (v1 - v0) / h / kG;

    // Throttle: the share of the engine's thrust the driver asks for (drag included).
    const double throttle =
        acc < -0.5 ? 0.0 : std::clamp((acc + DragAcc(v1)) / kMaxDriveAccMs2 * 100.0, 0.0, 100.0);
    // Under hard braking the pedal is released. Otherwise it covers acceleration plus drag:
    // holding 40 m/s needs 1.75/7 = 25 %. Noise is added only while the pedal is pressed.
    st.throttlePct = std::clamp(throttle + (throttle > 0 ? 0.5 * Gaussian() : 0.0), 0.0, 100.0);
    const double load = st.throttlePct / 100.0;

    // Gears: up at the shift light, down under braking once the lower gear has room.
    while (st.gear < kGearCount && WheelRpm(v1, st.gear) > kUpshiftRpm) ++st.gear;
    // Under braking, a downshift happens once the lower gear stays below 6200 rpm; otherwise only
    // below 3700 rpm, so lifting off does not drop gears early.
    while (st.gear > 1 && WheelRpm(v1, st.gear - 1) < (acc < 0 ? kDownshiftRpm : kDownshiftRpm - 2500))
        --st.gear;
    // The engine never drops below the clutch-slip speed, which runs from 1100 rpm at no load to
    // 3600 rpm at full load.
    const double clutchRpm = 1100 + 2500 * load;  // slipping clutch at walking pace
    st.engineRpm = std::max(WheelRpm(v1, st.gear), clutchRpm) + 8 * Gaussian();

    // Engine management values follow the load the driver asks for.
    const double lambdaTarget = load > 0.8 ? 0.87 : (acc < -1 ? 1.25 : 1.0);
    // First-order lag with a 0.15 s time constant; one step never moves more than the whole
    // difference.
    st.lambda += (lambdaTarget - st.lambda) * std::min(1.0, h / 0.15);
    st.lambda = std::clamp(st.lambda + 0.002 * Gaussian(), 0.7, 1.5);
    st.manifoldKPa = std::clamp(25 + 75 * load + 0.4 * Gaussian(), 20.0, 102.0);
    st.ignitionDeg = 12 + 20 * (1 - load) + 8 * st.engineRpm / 9000;
    // Injection time grows with load and with richness relative to 0.87.
    st.injectionUs = 800 + 9000 * load * (0.87 / st.lambda) + 300 * (1 - load);

    // Temperatures warm up towards a load-dependent level and settle there.
    st.waterTempC += (82 + 8 * load - st.waterTempC) * (h / 120.0);
    st.oilTempC += (95 + 10 * load - st.oilTempC) * (h / 300.0);

    // A random walk scaled by sqrt(h), so its spread per second does not depend on substep length;
    // it is bounded to ±0.1 V.
    batteryDrift_ = std::clamp(batteryDrift_ + 0.01 * std::sqrt(h) * Gaussian(), -0.1, 0.1);
    st.batteryV = std::clamp(13.8 + batteryDrift_ + 0.02 * Gaussian(), 13.4, 14.2);

    double x = 0, y = 0, heading = 0;
    PositionAt(lapDistance_, x, y, heading);
    st.xM = x;
    st.yM = y;
    // Flat local map: y metres north become latitude, and x metres east become longitude shrunk by
    // the cosine of the origin latitude.
    st.latitudeDeg = kOriginLatitudeDeg + y / kMetresPerDegree;
    st.longitudeDeg = kOriginLongitudeDeg + x / (kMetresPerDegree * std::cos(kOriginLatitudeDeg * kPi / 180));
    // Course in [0, 360), clockwise from the +y axis.
    st.courseDeg = WrapDistance(heading * 180 / kPi, 360.0);
    st.gpsQuality = 1;
    satelliteTimer_ -= h;
    // Every 20 to 40 s the satellite count moves by one, kept within 6 to 12.
    if (satelliteTimer_ <= 0) {
        satelliteTimer_ = 20 + 20 * Uniform();
        st.satellites = std::clamp(st.satellites + (Uniform() < 0.5 ? -1 : 1), 6, 12);
    }
}

const SDriveState& CDrivingModel::State() const { return state_; }

double CDrivingModel::LapLengthM() const { return lapLength_; }

}  // namespace common
