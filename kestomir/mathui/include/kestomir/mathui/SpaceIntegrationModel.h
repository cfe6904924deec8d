#pragma once
// "Space Integration Options" without windows: whether the speed is smoothed before it is integrated to
// distance, over how many values, and OK storing both at once in the settings (written at exit).
#include "kestomir/model/KestomirSettings.h"

namespace kestomir::mathui {

class CSpaceIntegrationModel {
  public:
    // A window longer than five minutes of values smooths a lap into a straight line; 1 leaves it as it is.
    static constexpr int kMinRate = 1;
    static constexpr int kMaxRate = 30000;

    explicit CSpaceIntegrationModel(model::SKestomirSettings& settings) : settings_(settings) {}
    bool SmoothEnabled() const { return settings_.smoothEnabled != 0; }
    // The setting, brought into range.
    int SmoothRate() const;
    // false (nothing stored) for a rate out of range.
    bool Accept(bool enabled, int rate);

  private:
    model::SKestomirSettings& settings_;
};

}  // namespace kestomir::mathui
