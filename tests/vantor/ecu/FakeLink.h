/*
 * Stands in for a link library as plain C-style functions that work on one process-wide SState,
 * which acts as the ECU's memory. Each call counts itself and records the last address. Some calls
 * also record the ui's busy depth, pass progress through, or return results a test has arranged:
 * injected errors, failing block reads, skewed values and refused writes. Functions and
 * FunctionsWithError pack the entry points into an SLinkFunctions for the interface to call.
 * Because the state outlives any one test, a fixture must call Reset before each test.
 */
#pragma once
// A link library made of plain functions over an in-memory ECU, for the online paths.
// The functions are C callbacks without context, so the fake's state is one object that each
// test resets in its fixture.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/UserInteraction.h"
#include "vantor/ecu/LinkFunctions.h"

namespace fakelink {

struct SState {
    // This is 1 MiB of zeros. Accessors index it with at(), which throws std::out_of_range for an
    // address past the end.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x100000, 0);
    bool bigEndian = true;
    std::int32_t error = 0;           // the library's last error (when it keeps one)
    std::int32_t errorAfterRead = 0;  // error the next read reports
    int reads = 0;
    int writes = 0;
    int blockReads = 0;
    int blockFailuresLeft = 0;  // block reads that fail before one succeeds
    bool alternate = false;     // successive reads differ (verification must catch it)
    int readCounter = 0;
    std::uint32_t lastAddress = 0;
    // Stays at its initial value until Endian is called, so a test can tell whether the byte-order
    // notice was sent.
    std::uint8_t endianNotice = 0xFF;
    int verifyNotices = 0;
    bool writeResult = true;
    // Remains -1 until NoteBusy runs while ui is set.
    int busyDepthSeen = -1;  // the busy depth while inside a call
    common::CScriptedInteraction* ui = nullptr;
    std::vector<unsigned int> progressSeen;
    int clears = 0;
    int starts = 0;
    int stops = 0;
    std::vector<std::uint8_t> programmed;
    std::uint32_t programmedAddress = 0;
    bool progResult = true;
};

// The function-local static gives a single instance shared by every entry point for the life of
// the process.
inline SState& State() {
    static SState state;
    return state;
}

// Assigning a default-built SState also clears ui back to nullptr.
inline void Reset() { State() = SState(); }

inline void NoteBusy() {
    // Only GetByte, GetBlock and the Set functions call this. GetWord, GetDWord and ProgBlock
    // leave busyDepthSeen alone.
    if (State().ui != nullptr) State().busyDepthSeen = State().ui->busyDepth;
}

inline std::uint8_t Skew() {
    SState& s = State();
    // With alternate set, successive calls return 0, 1, 0, 1 from one readCounter shared by every
    // read function. A byte holding 5 therefore reads 5, then 6, then 5.
    return s.alternate ? static_cast<std::uint8_t>(s.readCounter++ & 1) : 0;
}

inline void AfterRead() {
    SState& s = State();
    // The injected error is copied on each read and is never cleared here. GetError keeps
    // reporting it until a test changes the state.
    if (s.errorAfterRead != 0) s.error = s.errorAfterRead;
}

extern "C" {
inline std::uint8_t GetByte(std::uint32_t a) {
    SState& s = State();
    ++s.reads;
    s.lastAddress = a;
    NoteBusy();
    AfterRead();
    // The sum is cut to 8 bits, so a stored 0xFF plus a skew of 1 reads as 0.
    return static_cast<std::uint8_t>(s.memory.at(a) + Skew());
}
inline std::uint16_t GetWord(std::uint32_t a) {
    SState& s = State();
    ++s.reads;
    s.lastAddress = a;
    AfterRead();
    // With memory[a]=0x12 and memory[a+1]=0x34, big-endian gives 0x1234 and little-endian gives
    // 0x3412.
    const std::uint16_t v = s.bigEndian
                                ? static_cast<std::uint16_t>(s.memory.at(a) << 8 | s.memory.at(a + 1))
                                : static_cast<std::uint16_t>(s.memory.at(a + 1) << 8 | s.memory.at(a));
    return static_cast<std::uint16_t>(v + Skew());
}
inline std::uint32_t GetDWord(std::uint32_t a) {
    SState& s = State();
    ++s.reads;
    s.lastAddress = a;
    AfterRead();
    std::uint32_t v = 0;
    // Each pass shifts the value left one byte and adds the next byte. The bytes come from a..a+3
    // for big-endian, or from a+3 down to a for little-endian.
    for (int i = 0; i < 4; ++i) v = v << 8 | s.memory.at(a + (s.bigEndian ? i : 3 - i));
    return v + Skew();
}
inline bool GetBlock(std::uint32_t a, std::uint8_t* d, std::uint32_t n, vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    ++s.blockReads;
    s.lastAddress = a;
    NoteBusy();
    // A failing call returns before copying or reporting progress, so the caller's buffer is
    // untouched.
    if (s.blockFailuresLeft > 0) {
        --s.blockFailuresLeft;
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(s.memory.at(a + i));
    // Only the first byte of the block is skewed.
    if (s.alternate && n > 0) d[0] = static_cast<std::uint8_t>(d[0] + (s.readCounter++ & 1));
    // Progress is reported once, with the full byte count.
    if (p != nullptr) p(n);
    return true;
}
inline bool SetByte(std::uint32_t a, std::uint8_t v) {
    SState& s = State();
    ++s.writes;
    s.lastAddress = a;
    NoteBusy();
    // The method reports success only when the stored byte actually changed. Writing the same
    // value returns false even when writeResult is true.
    const bool changed = s.memory.at(a) != v;
    s.memory.at(a) = v;
    return s.writeResult && changed;
}
inline bool SetWord(std::uint32_t a, std::uint16_t v) {
    SState& s = State();
    ++s.writes;
    s.lastAddress = a;
    NoteBusy();
    // Little-endian stores the low byte first: 0xA1B2 becomes B2 A1 at a and a+1.
    s.memory.at(a) = static_cast<std::uint8_t>(s.bigEndian ? v >> 8 : v);
    s.memory.at(a + 1) = static_cast<std::uint8_t>(s.bigEndian ? v : v >> 8);
    return s.writeResult;
}
inline bool SetDWord(std::uint32_t a, std::uint32_t v) {
    SState& s = State();
    ++s.writes;
    s.lastAddress = a;
    NoteBusy();
    for (int i = 0; i < 4; ++i)
        s.memory.at(a + (s.bigEndian ? i : 3 - i)) = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    return s.writeResult;
}
inline bool SetBlock(std::uint32_t a, const std::uint8_t* d, std::uint32_t n, vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    // Block writes count in writes, not in blockReads.
    ++s.writes;
    s.lastAddress = a;
    NoteBusy();
    std::memcpy(&s.memory.at(a), d, n);
    if (p != nullptr) p(n);
    return s.writeResult;
}
// Programming leaves memory alone. It only records the address and the bytes it was given.
inline bool ProgBlock(std::uint32_t a, const std::uint8_t* d, std::uint32_t n,
                      vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    s.programmedAddress = a;
    s.programmed.assign(d, d + n);
    // Progress is reported once per started 8-byte frame, passing the frame index. For n = 20 the
    // calls are p(0), p(1), p(2).
    for (std::uint32_t frame = 0; p != nullptr && frame * 8 < n; ++frame) p(frame);
    return s.progResult;
}
inline bool ProgFlashMem(const std::uint8_t* d, std::uint32_t count, vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    // count is in 4-byte units, so a count of 3 records 12 bytes.
    s.programmed.assign(d, d + count * 4);
    if (p != nullptr) p(count);
    return s.progResult;
}
inline void Clear() { ++State().clears; }
inline bool Start(std::uint8_t) {
    ++State().starts;
    return true;
}
inline bool Stop() {
    ++State().stops;
    return true;
}
inline void Endian(std::uint8_t flag) { State().endianNotice = flag; }
inline void SetVerify(std::uint8_t) { ++State().verifyNotices; }
inline void SetError(std::int32_t code) { State().error = code; }
inline std::int32_t GetError() { return State().error; }
inline std::uint32_t GetSTOffset() { return 0x1234; }
inline std::int32_t ReceiveData(std::uint8_t selector, std::uint8_t count) {
    // Selector 0xFF reports failure as -1. Otherwise the result is selector*100+count, so (1, 2)
    // gives 102.
    return selector == 0xFF ? -1 : selector * 100 + count;
}
// Channel 3 reads 1003.
inline std::uint16_t GetADC(std::uint8_t channel) { return static_cast<std::uint16_t>(1000 + channel); }
inline bool GetCANBaud(char* buffer) {
    // Exactly 8 bytes are copied, with no terminating zero.
    std::memcpy(buffer, "500KBXYZ", 8);
    return true;
}
// Query 's' answers 16, and any other query answers 4242.
inline std::int32_t ReceiveLoggerData(std::uint8_t query) { return query == 's' ? 16 : 4242; }
inline bool DownloadAll() { return true; }
}

// Memory access entry points only; the error is kept by the caller.
inline vantor::ecu::SLinkFunctions Functions() {
    // SetError, GetError and the auxiliary entry points are left as SLinkFunctions sets them by
    // default.
    vantor::ecu::SLinkFunctions f;
    f.Clear = &Clear;
    f.Start = &Start;
    f.Stop = &Stop;
    f.GetByte = &GetByte;
    f.GetWord = &GetWord;
    f.GetDWord = &GetDWord;
    f.GetSTOffset = &GetSTOffset;
    f.SetByte = &SetByte;
    f.SetWord = &SetWord;
    f.SetDWord = &SetDWord;
    f.GetBlock = &GetBlock;
    f.SetBlock = &SetBlock;
    f.ProgBlock = &ProgBlock;
    f.ProgFlashMem = &ProgFlashMem;
    f.Endian = &Endian;
    f.SetVerify = &SetVerify;
    return f;
}

// As above, plus the library keeping the last error.
inline vantor::ecu::SLinkFunctions FunctionsWithError() {
    vantor::ecu::SLinkFunctions f = Functions();
    f.SetError = &SetError;
    f.GetError = &GetError;
    return f;
}

}  // namespace fakelink
