// Helpers shared by the simulator's tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "ecusim/Box.h"

namespace ecusim::test {

// A clock that moves only when told.
class CFakeClock {
  public:
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    CBox::Clock Function() {
        return [this] { return now; };
    }
    void Step(double seconds) {
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }
};

// A blank example ECU, relaying, on a fake clock.
struct SBoxFixture {
    explicit SBoxFixture(SBoxConfig config = {}, bool go = true) : box(config) {
        box.SetClock(clock.Function());
        if (go) box.Receive("G\r");
    }
    // Sends one command line and returns everything the box sent back by now.
    std::string Exchange(std::string_view command) {
        box.Receive(std::string(command) + "\r");
        return box.TakeOutput();
    }
    CFakeClock clock;
    CBox box;
};

}  // namespace ecusim::test
