/*
 * Wraps an ITransport with the box's line protocol. Open reads the port and rate from settings,
 * and SendLine appends a carriage return. ReadLine and ReadRaw pull bytes into one shared
 * CLineReader buffer. Any failed send closes the transport, so later calls see it closed until
 * Open runs again. Flush empties both the buffer and what the port holds. Discover walks the
 * candidate ports and leaves the first one that answers with an identity line open and stored in
 * settings.
 */
#include "SerialLink.h"

#include <algorithm>
#include <array>

namespace ecutalk {

namespace {

constexpr const char* kSearchTitle = "Searching For CAN Interface";

// Rounds up to whole milliseconds, so 200 us left becomes (200 + 999) / 1000 = 1 ms rather than a
// 0 that only polls; the result is 0 only once the deadline is reached.
int RemainingMs(IClock::TimePoint now, IClock::TimePoint deadline) {
    if (now >= deadline) return 0;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    return static_cast<int>((us + 999) / 1000);
}

}  // namespace

CSerialLink::CSerialLink(ITransport& transport, IClock& clock, common::ISettingsStore& settings)
    : transport_(transport), clock_(clock), settings_(settings) {}

std::uint32_t CSerialLink::BitRateFromSetting(const std::string& text) {
    static constexpr std::array<std::uint32_t, 5> kStandard = {9600, 19200, 38400, 57600, 115200};
    for (std::uint32_t rate : kStandard)
        if (text == std::to_string(rate)) return rate;
    return kDefaultBitRate;
}

bool CSerialLink::IsIdentity(std::string_view line) {
    return line.size() == 22 || line.size() == 31 || line.size() == 32;
}

bool CSerialLink::Open() {
    const std::string port = settings_.ReadText(common::kVantorKey, kComPortValue);
    const std::string baud = settings_.ReadText(common::kVantorKey, kComBaudValue);
    // An already open transport is refused rather than reused, and lastError_ records why.
    if (transport_.IsOpen()) {
        lastError_ = kErrorAlreadyInitialised;
        return false;
    }
    // Stale bytes from an earlier session are dropped before the port is opened.
    reader_.Clear();
    // An empty COMPort fails without touching the transport, and lastError_ then takes whatever
    // the transport last reported.
    if (port.empty() || !transport_.Open(port, BitRateFromSetting(baud))) {
        lastError_ = transport_.LastError();
        return false;
    }
    clock_.SleepMs(kSettleMs);
    return true;
}

void CSerialLink::Close() {
    transport_.Close();
    reader_.Clear();
}

bool CSerialLink::SendRaw(std::string_view bytes) {
    if (!transport_.IsOpen()) return false;
    if (!transport_.Write(bytes, kWriteTimeoutMs)) {
        // A failed write that carries no code of its own is recorded as a timeout.
        lastError_ = transport_.LastError() != 0 ? transport_.LastError() : kErrorTimeout;
        // A handle that cannot send is not trusted again: an unplugged adapter's stays dead even
        // once the adapter is back. Closed, it is reopened by the next operation that needs it.
        Close();
        return false;
    }
    return true;
}

bool CSerialLink::SendLine(std::string_view text) {
    std::string line(text);
    line.push_back(CLineReader::kCarriageReturn);
    return SendRaw(line);
}

std::optional<std::string> CSerialLink::ReadLine(int timeoutMs) {
    const auto deadline = clock_.Now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::array<char, CLineReader::kCapacity> chunk;
    std::string line;
    for (;;) {
        CLineReader::EResult taken;
        // Take is repeated while it reports Reset; a line already buffered is returned without
        // reading the port.
        while ((taken = reader_.Take(line)) == CLineReader::EResult::Reset) {
        }
        if (taken == CLineReader::EResult::Line) return line;
        // A full buffer with no complete line cannot grow, so the call returns nullopt instead of
        // spinning; the bytes stay in the reader.
        if (reader_.Full() || !transport_.IsOpen()) return std::nullopt;
        const int wait = RemainingMs(clock_.Now(), deadline);
        // Reads at most the reader's free space, so Append always has room; a wait of 0 polls
        // once.
        const std::size_t n = transport_.Read(chunk.data(), reader_.FreeSpace(), wait);
        if (n > 0) {
            reader_.Append(std::string_view(chunk.data(), n));
            continue;
        }
        // An empty read before the deadline, from a port that returned early, goes round the loop
        // again.
        if (wait == 0 || clock_.Now() >= deadline) return std::nullopt;
    }
}

CSerialLink::SRawRead CSerialLink::ReadRaw(char* destination, std::size_t count, int timeoutMs) {
    SRawRead result;
    // A count of 0, or one larger than the buffer, returns a count of 0 with no overrun.
    if (count == 0 || count > CLineReader::kCapacity) return result;
    const auto deadline = clock_.Now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::array<char, CLineReader::kCapacity> chunk;
    for (;;) {
        // Checked before every read, so extra bytes already buffered before the call, such as a
        // leftover line, also cause the overrun.
        if (reader_.Size() > count) {
            reader_.Clear();
            result.overrun = true;
            return result;
        }
        if (reader_.Size() == count) break;
        if (!transport_.IsOpen()) break;
        const int wait = RemainingMs(clock_.Now(), deadline);
        // Everything the port has, not just what is missing: bytes beyond the chunk must show.
        const std::size_t n = transport_.Read(chunk.data(), reader_.FreeSpace(), wait);
        if (n > 0) {
            reader_.Append(std::string_view(chunk.data(), n));
            continue;
        }
        // On timeout the partial bytes are still copied out and their count returned.
        if (wait == 0 || clock_.Now() >= deadline) break;
    }
    const std::string_view bytes = reader_.Bytes();
    result.count = bytes.size();
    // destination must hold count bytes; no more than count are ever copied, because larger sizes
    // returned earlier.
    std::copy(bytes.begin(), bytes.end(), destination);
    reader_.Clear();
    return result;
}

void CSerialLink::Flush() {
    reader_.Clear();
    if (!transport_.IsOpen()) return;
    // Bounded, so a port that never stops talking cannot hold us here.
    std::array<char, 4096> chunk;
    // Up to 64 polls of 4096 bytes (256 KiB in all), each with a 0 ms wait, so it never blocks.
    for (int i = 0; i < 64 && transport_.Read(chunk.data(), chunk.size(), 0) > 0; ++i) {
    }
}

std::vector<std::string> CSerialLink::CandidatePorts() const {
    std::vector<std::string> ports = transport_.ListPorts();
    const std::string extra = settings_.ReadText(common::kVantorKey, kExtraComPortsValue);
    std::size_t start = 0;
    // Using <= takes the text after the last ';', or the whole text when there is none. Example:
    // "/dev/pts/3; /dev/pts/4 " yields "/dev/pts/3" and "/dev/pts/4" after trimming.
    while (start <= extra.size()) {
        std::size_t end = extra.find(';', start);
        if (end == std::string::npos) end = extra.size();
        std::string name = extra.substr(start, end - start);
        name.erase(0, name.find_first_not_of(" \t"));
        // A name of only blanks becomes empty here and is skipped.
        name.erase(name.find_last_not_of(" \t") + 1);
        // Names already in the machine's list, or added earlier from the setting, are not added
        // twice.
        if (!name.empty() && std::find(ports.begin(), ports.end(), name) == ports.end())
            ports.push_back(name);
        start = end + 1;
    }
    return ports;
}

bool CSerialLink::Discover(common::IUserInteraction& ui) {
    ui.ShowWait(kSearchTitle, "");
    for (const std::string& port : CandidatePorts()) {
        if (IsOpen()) Close();
        // Written before Open because Open reads the port name from settings; a failed search
        // leaves the last port tried stored there.
        settings_.WriteText(common::kVantorKey, kComPortValue, port);
        ui.ShowWait(kSearchTitle, "Please Wait, Testing " + port);
        Flush();
        // Whatever answers "G" is flushed after 100 ms, so only the answer to "q" is read.
        if (Open() && SendLine("G")) {
            clock_.SleepMs(100);
            Flush();
            if (SendLine("q")) {
                clock_.SleepMs(100);
                std::optional<std::string> line = ReadLine(500);
                // A line that is exactly "q" is passed over once, and the next line is read
                // instead.
                if (line && *line == "q") line = ReadLine(500);
                if (line && IsIdentity(*line)) {
                    ui.ShowWait(kSearchTitle, "CAN Interface found on " + port);
                    clock_.SleepMs(50);
                    ui.HideWait();
                    return true;
                }
            }
        }
        // Closed whatever failed, so the next port starts from a closed transport.
        Close();
    }
    ui.HideWait();
    return false;
}

}  // namespace ecutalk
