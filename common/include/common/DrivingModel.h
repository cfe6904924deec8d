#pragma once
// A small, deterministic model of a racing car lapping a closed circuit. It feeds the simulator's live
// values and the generator of example recordings, so both show the same plausible car: speed from a
// corner-speed profile with braking and acceleration limits, engine speed from speed and gear, loads,
// temperatures that warm up and settle, and a GPS position on the circuit.
#include <cstdint>
#include <vector>

namespace common {

struct SDriveState {
    double timeS = 0;      // seconds since start
    double distanceM = 0;  // distance driven
    int lap = 0;           // completed laps
    double speedKmh = 0, engineRpm = 0, throttlePct = 0;
    int gear = 1;
    double latAccG = 0, lonAccG = 0;  // g
    double waterTempC = 0, oilTempC = 0, batteryV = 0;
    double lambda = 1.0, manifoldKPa = 100, ignitionDeg = 10, injectionUs = 2000;
    double latitudeDeg = 0, longitudeDeg = 0, courseDeg = 0;  // GPS
    int gpsQuality = 1, satellites = 8;
    // Beyond the values a logger records: where the car is on the circuit and how the circuit bends there.
    double lapDistanceM = 0;  // distance from the start line in the current lap
    double curvature = 0;     // 1/m, positive in right-hand corners
    double xM = 0, yM = 0;    // metres east and north of the start line
};

class CDrivingModel {
  public:
    explicit CDrivingModel(std::uint32_t seed = 1);
    void Step(double dtS);  // advance the car by dtS seconds (any dt > 0; large dt is subdivided)
    const SDriveState& State() const;
    double LapLengthM() const;  // length of the closed circuit

    // Pose of the circuit at a distance from the start line (wrapped into one lap).
    double CurvatureAt(double lapDistanceM) const;
    void PositionAt(double lapDistanceM, double& xM, double& yM, double& headingRad) const;

    static constexpr double kOriginLatitudeDeg = 52.07;
    static constexpr double kOriginLongitudeDeg = -1.02;

  private:
    struct SSegment {
        double startM = 0, lengthM = 0, curvature = 0;  // curvature 1/m, positive turns right
        double x0 = 0, y0 = 0, heading0 = 0;            // heading in radians clockwise from north
        int corner = -1;                                // index of the corner it belongs to, -1 on straights
    };
    const SSegment& SegmentAt(double lapDistanceM) const;
    void BuildCircuit();
    void PlanLap(double entrySpeedMs);
    double ProfileSpeedAt(double lapDistanceM) const;
    void SubStep(double h);
    double Uniform();  // [0, 1)
    double Gaussian();

    std::uint64_t rng_;
    std::vector<SSegment> segments_;
    int cornerCount_ = 0;
    double lapLength_ = 0;
    std::vector<double> profile_;  // planned speed (m/s) every kProfileStepM metres of the current lap
    double speedMs_ = 0;
    double lastAcc_ = 0;
    double lapDistance_ = 0;
    double batteryDrift_ = 0;
    double satelliteTimer_ = 0;
    SDriveState state_;
};

}  // namespace common
