// Fault plans written as text, as the `ecusim` program takes them on its command line.
#pragma once

#include <string>
#include <string_view>

#include "ecusim/SFaultPlan.h"

namespace ecusim {

// Adds one fault to plan. Forms (KIND is drop, garble, late, stall, vanish, reset, unplug,
// no-ack, garble-frame, vanish-at-frame, cut-chunk, no-file-done or bad-file-done):
//   KIND             the next answer
//   KIND:N           the next N answers
//   KIND:@K          answer number K (counted from 1)
//   KIND:all         every answer
//   late:200ms       the next answer, 200 ms late (also "0.5s"); combine as late:200ms,3 or late:1s,@4
//   unplug:500ms,@3  unplugged at answer 3, back after 500 ms (default 1 s)
//   vanish-after:N   N answers, then the box is gone
// Returns an empty string on success, else what is wrong with text (plan unchanged).
std::string ApplyFaultOption(std::string_view text, SFaultPlan& plan);

}  // namespace ecusim
