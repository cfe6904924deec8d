// Faults a simulated box can be told to make.
#pragma once

#include <cstdint>

namespace ecusim {

// One fault kind: either "the next N answers" (next) or "answer number K" (at, counted from 1 over every
// answer the box produces since it was created; 0 = not planned). Both may be set.
struct SFaultRule {
    static constexpr std::uint32_t kEveryAnswer = UINT32_MAX;  // next: every answer from now on
    std::uint32_t next = 0;
    std::uint64_t at = 0;
    bool Armed() const { return next != 0 || at != 0; }
};

struct SFaultPlan {
    SFaultRule drop;    // the answer is not sent
    SFaultRule garble;  // the answer is cut short by one character and one character made non-hexadecimal
    SFaultRule late;    // the answer is held back for lateSeconds
    SFaultRule stall;   // from this answer on the box answers nothing until its parser is reset (0x18)
    SFaultRule vanish;  // from this answer on the box is gone: no output, no input (Vanished() is true)
    SFaultRule reset;   // a 0x18 byte is sent in front of the answer
    // The box is unplugged instead of answering: it drops off the line and comes back, restarted,
    // after unplugSeconds (the program publishes a fresh port at the same link; in process the
    // test plugs it in with CBox::PlugIn). The ECU behind it keeps its memory.
    SFaultRule unplug;
    // Flash programming: the boot loader does not acknowledge a header (counted over headers since
    // the box was made); a data frame arrives damaged; the box vanishes as a frame arrives (both
    // counted over the frames of the current programming run, from 1).
    SFaultRule noHeaderAck;
    SFaultRule garbleFrame;
    SFaultRule vanishAtFrame;
    // Log file reading: a data chunk loses its second half (counted over the chunks sent since the
    // box was made, from 1); the end of a file ("f") gets no answer, or "file error" (counted over
    // the "f" commands).
    SFaultRule cutChunk;
    SFaultRule noFileDone;
    SFaultRule badFileDone;
    double lateSeconds = 0.2;
    double unplugSeconds = 1.0;
};

// Which fault applied to one answer.
enum class EFault { None, Drop, Garble, Late, Stall, Vanish, Reset, Unplug };

}  // namespace ecusim
