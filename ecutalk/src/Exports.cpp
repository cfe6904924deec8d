// The exported C functions: thin calls into the one link object. Nothing may escape as an
// exception across this boundary.
#include <chrono>

#include "HexText.h"
#include "LinkInstance.h"
#include "ecutalk/ecutalk.h"

namespace {

// Each exported protocol call runs here. TheLink() is called inside the try, so an exception from
// reaching the link is also turned into the failure value. A caught exception records no error
// code, so GetError still reports whatever the protocol last stored.
template <typename Result, typename Call>
Result Guarded(Result failure, Call call) noexcept {
    try {
        return call(ecutalk::TheLink().Protocol());
    } catch (...) {
        return failure;
    }
}

// This works like Guarded but hands over the whole link instance. The flash programmer, logger,
// downloads and clock sit beside the protocol there, not inside it.
template <typename Result, typename Call>
Result GuardedLink(Result failure, Call call) noexcept {
    try {
        return call(ecutalk::TheLink());
    } catch (...) {
        return failure;
    }
}

}  // namespace

extern "C" {

// The lambdas capture the arguments by reference. That holds because Guarded calls the lambda
// before it returns.
ECUTALK_API bool Start(uint8_t flag) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.Start(flag); });
}
ECUTALK_API bool Stop(void) {
    return Guarded(false, [](ecutalk::CEcuProtocol& p) { return p.Stop(); });
}
ECUTALK_API bool Reconnect(void) {
    return Guarded(false, [](ecutalk::CEcuProtocol& p) { return p.Reconnect(); });
}
ECUTALK_API bool TestComms(void) {
    return Guarded(false, [](ecutalk::CEcuProtocol& p) { return p.TestComms(); });
}
ECUTALK_API bool TestConnection(void) {
    return Guarded(false, [](ecutalk::CEcuProtocol& p) { return p.TestConnection(); });
}
ECUTALK_API bool CheckConnected(void) {
    return Guarded(false, [](ecutalk::CEcuProtocol& p) { return p.CheckConnected(); });
}
// A zero result does not by itself tell a failed read from a stored zero. When the call ran, the
// recorded error code does.
ECUTALK_API uint8_t GetByte(uint32_t address) {
    return Guarded<uint8_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetByte(address); });
}
ECUTALK_API uint16_t GetWord(uint32_t address) {
    return Guarded<uint16_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetWord(address); });
}
ECUTALK_API uint32_t GetDWord(uint32_t address) {
    return Guarded<uint32_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetDWord(address); });
}
// The progress pointer and destination go straight to the protocol unchecked.
ECUTALK_API bool GetBlock(uint32_t address, uint8_t* destination, uint32_t length,
                          EcutalkProgressFn progress) {
    return Guarded(
        false, [&](ecutalk::CEcuProtocol& p) { return p.GetBlock(address, destination, length, progress); });
}
ECUTALK_API bool SetByte(uint32_t address, uint8_t value) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.SetByte(address, value); });
}
ECUTALK_API bool SetWord(uint32_t address, uint16_t value) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.SetWord(address, value); });
}
ECUTALK_API bool SetDWord(uint32_t address, uint32_t value) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.SetDWord(address, value); });
}
ECUTALK_API bool SetBlock(uint32_t address, const uint8_t* source, uint32_t length,
                          EcutalkProgressFn progress) {
    return Guarded(false,
                   [&](ecutalk::CEcuProtocol& p) { return p.SetBlock(address, source, length, progress); });
}
ECUTALK_API uint32_t GetSTOffset(void) {
    return Guarded<uint32_t>(0, [](ecutalk::CEcuProtocol& p) { return p.GetSTOffset(); });
}
ECUTALK_API uint32_t GetRAMStart(uint16_t index) {
    return Guarded<uint32_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetRAMStart(index); });
}
ECUTALK_API uint32_t GetStaticTable(uint16_t index) {
    return Guarded<uint32_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetStaticTable(index); });
}
ECUTALK_API uint16_t GetADC(uint8_t channel) {
    return Guarded<uint16_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.GetADC(channel); });
}
ECUTALK_API int32_t ReceiveData(uint8_t selector, uint8_t count) {
    return Guarded<int32_t>(0, [&](ecutalk::CEcuProtocol& p) { return p.ReceiveData(selector, count); });
}
ECUTALK_API bool GetCANBaud(char* buffer) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.GetCANBaud(buffer); });
}
ECUTALK_API bool SetCANBaud(uint8_t code) {
    return Guarded(false, [&](ecutalk::CEcuProtocol& p) { return p.SetCANBaud(code); });
}
// Void exports wrap their call in a lambda that returns a dummy 0, so Guarded has a result type.
// That value is discarded.
ECUTALK_API void Endian(uint8_t flag) {
    Guarded(0, [&](ecutalk::CEcuProtocol& p) {
        p.Endian(flag);
        return 0;
    });
}
ECUTALK_API void Clear(void) {
    Guarded(0, [](ecutalk::CEcuProtocol& p) {
        p.Clear();
        return 0;
    });
}
// A code stored here stays until the next protocol operation records its own.
ECUTALK_API void SetError(int32_t code) {
    Guarded(0, [&](ecutalk::CEcuProtocol& p) {
        p.SetError(code);
        return 0;
    });
}
ECUTALK_API int32_t GetError(void) {
    return Guarded<int32_t>(0, [](ecutalk::CEcuProtocol& p) { return p.GetError(); });
}
// This reaches the flash programmer through the link, not the protocol. ProgBlock still records
// kErrorNone or kErrorFailedProgram on the protocol, so GetError covers it.
ECUTALK_API bool ProgBlock(uint32_t address, const uint8_t* data, uint32_t length,
                           EcutalkProgressFn progress) {
    return GuardedLink(false, [&](ecutalk::CLinkInstance& l) {
        return l.Flash().ProgBlock(address, data, length, progress);
    });
}
ECUTALK_API bool ProgFlashMem(const uint8_t* items, uint32_t count, EcutalkProgressFn progress) {
    return GuardedLink(
        false, [&](ecutalk::CLinkInstance& l) { return l.Logger().ProgFlashMem(items, count, progress); });
}
ECUTALK_API bool StartLogging(void) {
    return GuardedLink(false, [](ecutalk::CLinkInstance& l) { return l.Logger().StartLogging(); });
}
ECUTALK_API bool StopLogging(void) {
    return GuardedLink(false, [](ecutalk::CLinkInstance& l) { return l.Logger().StopLogging(); });
}
// On an exception this returns -1, unlike the 0 from ReceiveData.
ECUTALK_API int32_t ReceiveLoggerData(uint8_t query) {
    return GuardedLink<int32_t>(
        -1, [&](ecutalk::CLinkInstance& l) { return l.Logger().ReceiveLoggerData(query); });
}
ECUTALK_API bool DownloadAllLogFilesOverSerial(void) {
    return GuardedLink(false, [](ecutalk::CLinkInstance& l) { return l.Downloads().DownloadAll(); });
}
ECUTALK_API bool DownloadLogFileOverSerial(const char* name, uint32_t size, const char* folder,
                                           void* progressWindow, uint32_t totalBytes, uint32_t doneBytes,
                                           uint32_t startTimeMs) {
    // Both strings are checked before the guard, so a null never reaches the download code.
    if (name == nullptr || folder == nullptr) return false;
    return GuardedLink(false, [&](ecutalk::CLinkInstance& l) {
        // The start comes as a wrapping millisecond count of the monotonic clock.
        const auto now = l.Clock().Now();
        // The caller's start is a 32-bit millisecond count of the same monotonic clock. Only the
        // low 32 bits of now are kept so the two can be subtracted.
        const auto nowMs = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        // The unsigned subtraction wraps, so the elapsed time stays right across a wrap. For
        // example, with nowMs 5 and startTimeMs 4294967290 it gives 11, and start becomes now
        // minus 11 ms. The result is only meaningful while less than 2^32 ms has passed.
        const auto start = now - std::chrono::milliseconds(static_cast<uint32_t>(nowMs - startTimeMs));
        // Only whether a progress window was passed is forwarded; the pointer itself is not used.
        return l.Downloads().DownloadFile(name, size, folder, progressWindow != nullptr, totalBytes,
                                          doneBytes, start);
    });
}
ECUTALK_API bool DeleteAllLogFilesOverSerial(void) {
    return GuardedLink(false, [](ecutalk::CLinkInstance& l) { return l.Downloads().DeleteAll(); });
}
// This is not guarded; it maps one character through HexDigitValue.
ECUTALK_API int chrToInt(char character) { return ecutalk::HexDigitValue(character); }

}  // extern "C"

CDevuzud::CDevuzud() = default;

CDevuzud& CDevuzud::operator=(const CDevuzud&) = default;
