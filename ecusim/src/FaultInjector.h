// Decides which planned faults hit one answer and applies the ones that change its bytes.
#pragma once

#include <cstdint>
#include <string>

#include "ecusim/SFaultPlan.h"

namespace ecusim {

struct SFaultHits {
    bool drop = false, garble = false, late = false, stall = false, vanish = false, reset = false,
         unplug = false;
    bool Any() const { return drop || garble || late || stall || vanish || reset || unplug; }
};

class CFaultInjector {
  public:
    explicit CFaultInjector(std::uint32_t seed);

    // answerNumber counts from 1. Consumes "next N" counts of the rules that hit.
    SFaultHits Decide(SFaultPlan& plan, std::uint64_t answerNumber);

    // One character fewer, and one of the rest replaced by a character that is no hexadecimal digit.
    std::string Garble(const std::string& answer);

    // Whether rule hits event number (counted from 1); consumes a "next N" count when it does.
    static bool Hits(SFaultRule& rule, std::uint64_t number);

  private:
    std::uint32_t NextRandom();

    std::uint64_t state_;
};

}  // namespace ecusim
