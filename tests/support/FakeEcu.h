#pragma once
// One fake ECU for the tests of the calibration program: the link library's entry points (the
// SLinkFunctions table) served in process by the simulator's ECU (ecusim::CBox and its memory), with
// knobs for the failures the tests need and counters of what was called.
//
// The entry points are plain C callbacks without context, as the real library's are, so the fake's
// state is one object that each test resets. Addresses are ECU addresses into the simulator's memory
// (512 KiB, multi-byte values big-endian). Writes through the link store into that memory as it is
// (see ecuWriteRules to have the ECU's own rules: read-only flash and live values, the save register).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/UserInteraction.h"
#include "ecusim/Box.h"
#include "vantor/ecu/LinkFunctions.h"

namespace testsupport::fakeecu {

struct SState {
    std::unique_ptr<ecusim::CBox> box = std::make_unique<ecusim::CBox>(ecusim::SBoxConfig{});

    // Failure knobs.
    std::int32_t error = 0;           // the library's last error (when it keeps one)
    std::int32_t errorAfterRead = 0;  // error every read reports from now on
    int blockFailuresLeft = 0;        // block reads that fail before one succeeds
    // Single-value writes that fail before one succeeds: DEVUZUD_FAILED_WRITE (3), nothing stored.
    int writeFailuresLeft = 0;
    // Double-word reads that fail before one succeeds: DEVUZUD_FAILED_READ (2) and a wrong value.
    int dwordReadFailuresLeft = 0;
    bool failBlockReads = false;  // every block read fails
    // A single-value read that covers this address reports DEVUZUD_FAILED_READ (2) and gives 0.
    std::uint32_t failingAddress = 0xFFFFFFFFu;
    bool alternate = false;  // successive reads differ (verification must catch it)
    int readCounter = 0;
    bool writeResult = true;  // false: every write reports failure
    bool startResult = true;  // what Start answers
    bool progResult = true;   // what programming answers
    bool ecuWriteRules = false;

    // What was called.
    int reads = 0;
    int writes = 0;        // single-value and block writes
    int singleWrites = 0;  // byte, word and double-word writes, failed ones too
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blockWrites;  // address, length
    int blockReads = 0;
    std::uint32_t lastAddress = 0;
    std::uint8_t endianNotice = 0xFF;
    int verifyNotices = 0;
    int busyDepthSeen = -1;                      // the busy depth while inside a call
    common::CScriptedInteraction* ui = nullptr;  // whose busy depth is noted
    int clears = 0;
    int starts = 0;
    int startFlag = -1;  // the flag of the last Start
    int stops = 0;
    std::vector<std::uint8_t> programmed;
    std::uint32_t programmedAddress = 0;
};

inline SState& State() {
    static SState state;
    return state;
}

inline void Reset() { State() = SState(); }

inline ecusim::CEcuMemory& Memory() { return State().box->Memory(); }
// A byte of the ECU's memory (0 outside it).
inline std::uint8_t Byte(std::uint32_t address) { return Memory().ReadByte(address).value_or(0); }
// Puts text bytes into the ECU's memory as they are (for setting up a test).
inline void Put(std::uint32_t address, const std::string& bytes) {
    Memory().Poke(address, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  static_cast<std::uint32_t>(bytes.size()));
}
inline std::string Get(std::uint32_t address, std::uint32_t length) {
    std::string text(length, '\0');
    Memory().ReadBlock(address, reinterpret_cast<std::uint8_t*>(text.data()), length);
    return text;
}

namespace detail {

inline void NoteBusy() {
    if (State().ui != nullptr) State().busyDepthSeen = State().ui->busyDepth;
}

inline std::uint32_t Skew() {
    SState& s = State();
    return s.alternate ? static_cast<std::uint32_t>(s.readCounter++ & 1) : 0;
}

// Counts the read; false when it is to fail (the error is set).
inline bool BeforeRead(std::uint32_t address, std::uint32_t size) {
    SState& s = State();
    ++s.reads;
    s.lastAddress = address;
    if (s.errorAfterRead != 0) s.error = s.errorAfterRead;
    if (s.failingAddress >= address &&
        static_cast<std::uint64_t>(s.failingAddress) < std::uint64_t{address} + size) {
        s.error = 2;
        return false;
    }
    return true;
}

inline void NoteWrite(std::uint32_t address) {
    ++State().writes;
    State().lastAddress = address;
    NoteBusy();
}

// Stores bytes as the link would: into the memory as it is, or by the ECU's own rules.
inline bool Store(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t length) {
    SState& s = State();
    NoteWrite(address);
    if (!Memory().Contains(address, length)) return false;
    if (s.ecuWriteRules)
        Memory().WriteBlock(address, bytes, length);
    else
        Memory().Poke(address, bytes, length);
    return s.writeResult;
}

// A byte, word or double-word write: it may be one of the writes set to fail.
inline bool StoreValue(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t length) {
    SState& s = State();
    ++s.singleWrites;
    if (s.writeFailuresLeft > 0) {
        --s.writeFailuresLeft;
        NoteWrite(address);
        s.error = 3;
        return false;
    }
    return Store(address, bytes, length);
}

}  // namespace detail

extern "C" {
inline std::uint8_t GetByte(std::uint32_t a) {
    detail::NoteBusy();
    if (!detail::BeforeRead(a, 1)) return 0;
    return static_cast<std::uint8_t>(Memory().ReadByte(a).value_or(0) + detail::Skew());
}
inline std::uint16_t GetWord(std::uint32_t a) {
    if (!detail::BeforeRead(a, 2)) return 0;
    return static_cast<std::uint16_t>(Memory().ReadWord(a).value_or(0) + detail::Skew());
}
inline std::uint32_t GetDWord(std::uint32_t a) {
    if (!detail::BeforeRead(a, 4)) return 0;
    SState& s = State();
    if (s.dwordReadFailuresLeft > 0) {
        --s.dwordReadFailuresLeft;
        s.error = 2;
        return 0xDEADu;  // what a garbled answer might give: a caller must not take it
    }
    return Memory().ReadDWord(a).value_or(0) + detail::Skew();
}
inline bool GetBlock(std::uint32_t a, std::uint8_t* d, std::uint32_t n, vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    ++s.blockReads;
    s.lastAddress = a;
    detail::NoteBusy();
    if (s.failBlockReads) return false;
    if (s.blockFailuresLeft > 0) {
        --s.blockFailuresLeft;
        return false;
    }
    if (!Memory().ReadBlock(a, d, n)) return false;
    if (s.alternate && n > 0) d[0] = static_cast<std::uint8_t>(d[0] + (s.readCounter++ & 1));
    if (p != nullptr) p(n);
    return true;
}
inline bool SetByte(std::uint32_t a, std::uint8_t v) {
    // The library reports a change only: a byte that already holds the value is not written.
    const bool changed = Byte(a) != v;
    return detail::StoreValue(a, &v, 1) && changed;
}
inline bool SetWord(std::uint32_t a, std::uint16_t v) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return detail::StoreValue(a, bytes, 2);
}
inline bool SetDWord(std::uint32_t a, std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return detail::StoreValue(a, bytes, 4);
}
inline bool SetBlock(std::uint32_t a, const std::uint8_t* d, std::uint32_t n, vantor::ecu::LinkProgressFn p) {
    State().blockWrites.emplace_back(a, n);
    const bool ok = detail::Store(a, d, n);
    if (p != nullptr) p(n);
    return ok;
}
inline bool ProgBlock(std::uint32_t a, const std::uint8_t* d, std::uint32_t n,
                      vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    s.programmedAddress = a;
    s.programmed.assign(d, d + n);
    for (std::uint32_t frame = 0; p != nullptr && frame * 8 < n; ++frame) p(frame);
    return s.progResult;
}
inline bool ProgFlashMem(const std::uint8_t* d, std::uint32_t count, vantor::ecu::LinkProgressFn p) {
    SState& s = State();
    s.programmed.assign(d, d + count * 4);
    if (p != nullptr) p(count);
    return s.progResult;
}
inline void Clear() { ++State().clears; }
inline bool Start(std::uint8_t flag) {
    ++State().starts;
    State().startFlag = flag;
    return State().startResult;
}
inline bool Stop() {
    ++State().stops;
    return true;
}
inline void Endian(std::uint8_t flag) { State().endianNotice = flag; }
inline void SetVerify(std::uint8_t) { ++State().verifyNotices; }
inline void SetError(std::int32_t code) { State().error = code; }
inline std::int32_t GetError() { return State().error; }
inline std::uint32_t GetSTOffset() { return ecusim::kStaticTableOffset; }
inline std::int32_t ReceiveData(std::uint8_t selector, std::uint8_t count) {
    return selector == 0xFF ? -1 : selector * 100 + count;
}
inline std::uint16_t GetADC(std::uint8_t channel) { return static_cast<std::uint16_t>(1000 + channel); }
inline bool GetCANBaud(char* buffer) {
    std::memcpy(buffer, "500KBXYZ", 8);
    return true;
}
inline std::int32_t ReceiveLoggerData(std::uint8_t query) { return query == 's' ? 16 : 4242; }
inline bool DownloadAll() { return true; }
}

// Memory access, session and programming entry points; the error is kept by the caller.
inline vantor::ecu::SLinkFunctions Functions() {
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

}  // namespace testsupport::fakeecu
