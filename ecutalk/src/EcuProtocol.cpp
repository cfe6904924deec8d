/*
 * Drives the interface box over CSerialLink: commands go out as text lines, and answers come back
 * as hex lines checked against the expected digit count. Exchange is the core path: it makes sure
 * the port is open, flushes stale input, sends, paces and waits for one answer, which Evaluate
 * sorts into Answer, NoAnswer or BadAnswer. Public calls wrap a private worker and store an error
 * code through Record. fast_ (read from settings at Start) chooses the pacing, staticTableOffset_
 * is cached until the next Start, and receiveFailures_ counts live-data silences. Silence usually
 * leads to Reconnect or port discovery, with a message to the user when the box cannot be found.
 */
#include "EcuProtocol.h"

#include <algorithm>
#include <array>

#include "HexText.h"

namespace ecutalk {

namespace {

constexpr const char* kErrorCaption = "ERROR";
constexpr const char* kNotFound = "CAN interface not found!";
constexpr const char* kNotSupported = "CAN interface does not support this function";
constexpr const char* kNoEcu = "No Response from ECU, Check Connections";
constexpr const char* kTryingRates = "Trying CAN Baud Rates";

constexpr std::size_t kStaticEntrySize = 6;
constexpr std::size_t kResetLength = 996;  // the reset byte and the NULs that follow it

std::string Command(std::string_view prefix, std::uint32_t address, std::uint32_t count, int countDigits) {
    std::string c(prefix);
    c += HexField(address, 8);
    if (countDigits > 0) c += HexField(count, countDigits);
    return c;
}

}  // namespace

CEcuProtocol::CEcuProtocol(CSerialLink& link, IClock& clock, common::ISettingsStore& settings,
                           common::IUserInteraction& ui)
    : link_(link), clock_(clock), settings_(settings), ui_(ui) {}

// Fast comms wait 1 ms with a precise sleep, otherwise 2 ms.
void CEcuProtocol::Pace() {
    if (fast_)
        clock_.PreciseSleepMs(1);
    else
        clock_.SleepMs(2);
}

// Stores kErrorNone on success and failure otherwise, and returns ok so that callers can return it
// directly.
bool CEcuProtocol::Record(bool ok, std::int32_t failure) {
    error_ = ok ? kErrorNone : failure;
    return ok;
}

void CEcuProtocol::Touch() { lastActivity_ = clock_.Now(); }

// A port opened again needs "G" to restart relaying. If it cannot be opened, a reconnect is tried,
// but this call still fails.
bool CEcuProtocol::EnsureOpen() {
    if (link_.IsOpen()) return true;
    if (link_.Open()) return link_.SendLine("G");
    Reconnect();
    return false;
}

// Returns an empty exchange when the port cannot be opened or the send fails. The two Touch calls
// record activity before and after the wait.
CEcuProtocol::SExchange CEcuProtocol::Exchange(std::string_view command, std::size_t digits, int windowMs) {
    if (!EnsureOpen()) return {};
    Touch();
    // An answer that came in after its own window gave up would otherwise pass for this one.
    link_.Flush();
    if (!link_.SendLine(command)) return {};
    Pace();
    SExchange result = AwaitAnswer(digits, windowMs);
    Touch();
    return result;
}

CEcuProtocol::SExchange CEcuProtocol::AwaitAnswer(std::size_t digits, int windowMs) {
    return Evaluate(link_.ReadLine(windowMs), digits);
}

// Silence waits 10 ms and gives NoAnswer. A line of the wrong form allows up to kFurtherReads more
// reads, each with a PaceMs window.
CEcuProtocol::SExchange CEcuProtocol::Evaluate(std::optional<std::string> line, std::size_t digits) {
    if (!line) {
        clock_.SleepMs(10);
        return {EOutcome::NoAnswer, {}};
    }
    if (IsHexAnswer(*line, digits)) return {EOutcome::Answer, std::move(*line)};
    // A stray or damaged line: the answer may still follow it. Either way something answered in
    // the window, so the box is there and this is no case for a reconnect.
    std::optional<std::string> next;
    // The loop stops at the first line received, whatever it holds; only that one line gets a
    // second chance.
    for (int i = 0; i < kFurtherReads && !next; ++i) next = link_.ReadLine(PaceMs());
    if (next && IsHexAnswer(*next, digits)) return {EOutcome::Answer, std::move(*next)};
    clock_.SleepMs(10);
    return {EOutcome::BadAnswer, {}};
}

// ---- session -------------------------------------------------------------------------------

bool CEcuProtocol::Start(std::uint8_t flag) { return Record(StartSession(flag), kErrorFailedConnect); }

// Cached data and the static table offset are cleared first, so the table of a different ECU is
// read again.
bool CEcuProtocol::StartSession(std::uint8_t flag) {
    Clear();
    staticTableOffset_ = 0;
    fast_ = settings_.ReadNumber(common::kVantorKey, kFastCommsValue) != 0;
    if (!link_.IsOpen() && !link_.Open() && !link_.Discover(ui_)) {
        ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    link_.SendLine("G");
    if (!TestComms()) {
        ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        link_.Close();
        return false;
    }
    // A non-zero flag stops after the box test. Otherwise the rates are tried in order 250 kb/s,
    // 500 kb/s, 1 Mb/s until the ECU answers.
    if (flag != 0) return true;
    if (TestConnection()) return true;

    struct SRate {
        std::uint8_t code;
        const char* text;
    };
    static constexpr std::array<SRate, 3> kRates = {{{2, "250kb/s"}, {1, "500kb/s"}, {0, "1Mb/s"}}};
    ui_.ShowWait(kTryingRates, "");
    for (const SRate& rate : kRates) {
        ui_.ShowWait(kTryingRates, std::string("Please Wait, Testing ") + rate.text);
        // A successful SetCANBaud closes the port, hence the reopen before each test.
        clock_.SleepMs(1000);
        SetCANBaud(rate.code);
        if (!link_.IsOpen()) link_.Open();
        if (TestConnection()) {
            ui_.HideWait();
            return true;
        }
    }
    ui_.HideWait();
    ui_.Message(kNoEcu, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
    return false;
}

// Opens the port only to send "S", then closes it; the result is whether "S" went out.
bool CEcuProtocol::Stop() {
    Clear();
    if (!link_.IsOpen() && !link_.Open()) return false;
    const bool sent = link_.SendLine("S");
    link_.Close();
    return sent;
}

// Only an open port gets the reset byte with its trailing NULs, kResetLength bytes in all. Then
// the port is closed and reopened, and "S" then "G" restart relaying; true only when both are
// sent.
bool CEcuProtocol::Reconnect() {
    clock_.SleepMs(10);
    link_.Flush();
    if (link_.IsOpen()) {
        std::string reset(kResetLength, '\0');
        reset[0] = CLineReader::kResetByte;
        link_.SendRaw(reset);
    }
    link_.Close();
    if (!link_.Open()) return false;
    const bool stopSent = link_.SendLine("S");
    const bool goSent = link_.SendLine("G");
    return stopSent && goSent;
}

// Asks for the identity with "q" and waits 100 ms. When the answer is missing or wrong, port
// discovery is tried, and the port is closed if that fails too.
bool CEcuProtocol::TestComms() {
    link_.Flush();
    if (link_.SendLine("q")) {
        clock_.SleepMs(100);
        std::optional<std::string> line = link_.ReadLine(kSingleWindowMs);
        // A box may echo the query first; the search would see past the echo, but it can only
        // find the ports the machine lists.
        if (line && *line == "q") line = link_.ReadLine(kSingleWindowMs);
        if (line && CSerialLink::IsIdentity(*line)) return true;
    }
    if (link_.Discover(ui_)) return true;
    link_.Close();
    return false;
}

bool CEcuProtocol::TestConnection() {
    Touch();
    // A late answer to an earlier read would otherwise pass for a live ECU.
    link_.Flush();
    // A byte read at address 0: any 2-digit hex answer shows the ECU answers.
    if (!link_.SendLine("s005200000000")) return false;
    clock_.SleepMs(fast_ ? 2 : 20);
    // The first read has a zero window; only if nothing is there yet does it wait 100 ms and read
    // with the full window.
    std::optional<std::string> line = link_.ReadLine(0);
    if (!line) {
        clock_.SleepMs(100);
        line = link_.ReadLine(kSingleWindowMs);
    }
    const bool ok = Evaluate(std::move(line), 2).Ok();
    Touch();
    return ok;
}

// An open port counts as connected without asking the box anything.
bool CEcuProtocol::CheckConnected() {
    if (link_.IsOpen() || link_.Open()) {
        link_.SendLine("G");
        return true;
    }
    if (link_.Discover(ui_)) return true;
    link_.Close();
    ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
    return false;
}

// ---- single values -------------------------------------------------------------------------

std::optional<std::uint32_t> CEcuProtocol::ReadValue(std::string_view prefix, std::uint32_t address,
                                                     std::size_t digits) {
    const SExchange r = Exchange(Command(prefix, address, 0, 0), digits, kSingleWindowMs);
    if (!r.Ok()) return std::nullopt;
    return HexValue(r.line);
}

// A failed read returns 0, which looks like a real 0; only GetError tells them apart.
std::uint32_t CEcuProtocol::RecordRead(std::optional<std::uint32_t> value) {
    Record(value.has_value(), kErrorFailedRead);
    return value.value_or(0);
}

std::uint8_t CEcuProtocol::GetByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(RecordRead(ReadValue("s0052", address, 2)));
}

std::uint16_t CEcuProtocol::GetWord(std::uint32_t address) {
    return static_cast<std::uint16_t>(RecordRead(ReadValue("s0051", address, 4)));
}

std::uint32_t CEcuProtocol::GetDWord(std::uint32_t address) {
    return RecordRead(ReadValue("s0050", address, 8));
}

// The current value is read first: an equal value sends nothing and gives AlreadyHeld, while a
// failed read does not stop the write. After the write and a pace, a read-back must equal the
// value for Written.
CEcuProtocol::EWrite CEcuProtocol::WriteValue(std::string_view readPrefix, std::string_view writePrefix,
                                              std::uint32_t address, std::uint32_t value,
                                              std::size_t digits) {
    const std::optional<std::uint32_t> current = ReadValue(readPrefix, address, digits);
    if (current && *current == value) return EWrite::AlreadyHeld;
    if (!EnsureOpen()) return EWrite::Failed;
    std::string command = Command(writePrefix, address, 0, 0) + HexField(value, static_cast<int>(digits));
    if (!link_.SendLine(command)) return EWrite::Failed;
    Pace();
    const std::optional<std::uint32_t> back = ReadValue(readPrefix, address, digits);
    return (back && *back == value) ? EWrite::Written : EWrite::Failed;
}

bool CEcuProtocol::RecordWrite(EWrite outcome) {
    // A value already held is no failure, though the caller is told that nothing changed.
    Record(outcome != EWrite::Failed, kErrorFailedWrite);
    return outcome == EWrite::Written;
}

bool CEcuProtocol::SetByte(std::uint32_t address, std::uint8_t value) {
    return RecordWrite(WriteValue("s0052", "s0056", address, value, 2));
}

bool CEcuProtocol::SetWord(std::uint32_t address, std::uint16_t value) {
    return RecordWrite(WriteValue("s0051", "s0055", address, value, 4));
}

bool CEcuProtocol::SetDWord(std::uint32_t address, std::uint32_t value) {
    return RecordWrite(WriteValue("s0050", "s0054", address, value, 8));
}

// ---- blocks --------------------------------------------------------------------------------

bool CEcuProtocol::ReadChunk(std::uint32_t address, std::uint8_t* destination, std::uint32_t count) {
    // For example, a count of 80 sends "s0053" with the address and "50", and expects 160 digits
    // back.
    const SExchange r = Exchange(Command("s0053", address, count, 2), 2 * count, kBlockWindowMs);
    return r.Ok() && HexBytes(r.line, destination, count);
}

bool CEcuProtocol::GetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                            ProgressFn progress) {
    return Record(ReadBlock(address, destination, length, progress), kErrorFailedRead);
}

// Reads chunks of up to kMaxReadChunk bytes, retrying each once after 10 ms. progress gets the
// running byte count 1..length. On failure, bytes already copied stay in destination.
bool CEcuProtocol::ReadBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                             ProgressFn progress) {
    if (length == 0) return true;
    if (destination == nullptr) return false;
    if (!EnsureOpen()) return false;
    std::array<std::uint8_t, kMaxReadChunk> chunk;
    std::uint32_t done = 0;
    while (done < length) {
        const std::uint32_t count = std::min(length - done, kMaxReadChunk);
        if (!ReadChunk(address + done, chunk.data(), count)) {
            clock_.SleepMs(10);
            if (!ReadChunk(address + done, chunk.data(), count)) return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            destination[done + i] = chunk[i];
            if (progress != nullptr) progress(done + i + 1);
        }
        done += count;
    }
    return true;
}

bool CEcuProtocol::SetBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                            ProgressFn progress) {
    return Record(WriteBlock(address, source, length, progress), kErrorFailedWrite);
}

// The length rounded down to a multiple of 8 goes as block writes of at most kMaxWriteChunk bytes,
// each a header followed by 8-byte frames with no answer awaited. The last 0..7 bytes go as single
// writes. For example, 21 bytes give 16 in two frames and 5 single writes.
bool CEcuProtocol::WriteBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                              ProgressFn progress) {
    if (length == 0) return true;
    if (source == nullptr) return false;
    const std::uint32_t head = length - length % 8;
    if (!EnsureOpen()) return false;
    std::uint32_t offset = 0;
    while (offset < head) {
        const std::uint32_t chunk = std::min(head - offset, kMaxWriteChunk);
        if (!link_.SendLine(Command("s0057", address + offset, chunk, 2))) return false;
        Pace();
        for (std::uint32_t frame = 0; frame < chunk; frame += 8) {
            // progress gets the frame's byte offset before it is sent, starting at 0.
            if (progress != nullptr) progress(offset + frame);
            std::string data = "s0057";
            for (std::uint32_t i = 0; i < 8; ++i) data += HexField(source[offset + frame + i], 2);
            if (!link_.SendLine(data)) return false;
            Pace();
        }
        offset += chunk;
    }
    // The tail goes as single writes, whose result counts as it is: a byte that already held its
    // value reports no change, and that fails the block as for any byte that was not written.
    for (std::uint32_t i = head; i < length; ++i)
        if (WriteValue("s0052", "s0056", address + i, source[i], 2) != EWrite::Written) return false;
    return true;
}

// ---- static table --------------------------------------------------------------------------

std::optional<std::uint32_t> CEcuProtocol::ReadStaticTableOffset() {
    // The all-ones address asks the box for the static table offset.
    const SExchange r = Exchange("s0053ffffffff", 8, kSingleWindowMs);
    if (!r.Ok()) return std::nullopt;
    return HexValue(r.line);
}

std::uint32_t CEcuProtocol::GetSTOffset() { return RecordRead(ReadStaticTableOffset()); }

// A zero offset counts as unknown and is read again on the next call.
bool CEcuProtocol::EnsureStaticTableOffset() {
    if (staticTableOffset_ == 0) staticTableOffset_ = ReadStaticTableOffset().value_or(0);
    return staticTableOffset_ != 0;
}

std::optional<std::string> CEcuProtocol::ReadStaticEntry(std::uint16_t index) {
    if (!EnsureStaticTableOffset()) return std::nullopt;
    // Entries are 6 bytes each, so index 3 sits 18 bytes past the offset. The first 8 digits of
    // the answer are the address and the next 2 the size.
    const std::uint32_t entry = staticTableOffset_ + static_cast<std::uint32_t>(kStaticEntrySize) * index;
    SExchange r =
        Exchange(Command("s0053", entry, kStaticEntrySize, 2), 2 * kStaticEntrySize, kBlockWindowMs);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.line);
}

std::uint32_t CEcuProtocol::GetRAMStart(std::uint16_t index) {
    const std::optional<std::string> entry = ReadStaticEntry(index);
    Record(entry.has_value(), kErrorFailedRead);
    return entry ? HexValue(std::string_view(*entry).substr(0, 8)) : 0;
}

// A size of 1, 2 or 4 picks the read width. Any other size returns 0 with success recorded.
std::uint32_t CEcuProtocol::GetStaticTable(std::uint16_t index) {
    Pace();
    const std::optional<std::string> entry = ReadStaticEntry(index);
    // The value read below records its own outcome.
    if (!Record(entry.has_value(), kErrorFailedRead)) return 0;
    const std::uint32_t address = HexValue(std::string_view(*entry).substr(0, 8));
    switch (HexValue(std::string_view(*entry).substr(8, 2))) {
        case 1:
            return GetByte(address);
        case 2:
            return GetWord(address);
        case 4:
            return GetDWord(address);
        default:
            return 0;
    }
}

// ---- box queries ---------------------------------------------------------------------------

std::uint16_t CEcuProtocol::GetADC(std::uint8_t channel) {
    // An out-of-range channel sends nothing, clears the error and returns 0.
    if (channel > 3) {
        Record(true, kErrorNone);
        return 0;
    }
    const SExchange r = Exchange(std::string("a0") + static_cast<char>('0' + channel), 4, kSingleWindowMs);
    Record(r.Ok(), kErrorFailedRead);
    // Only silence is a case for a reconnect; an answer of the wrong length shows the box is there.
    if (r.outcome == EOutcome::NoAnswer) {
        Reconnect();
        return 0;
    }
    return r.Ok() ? static_cast<std::uint16_t>(HexValue(r.line)) : 0;
}

std::int32_t CEcuProtocol::ReceiveData(std::uint8_t selector, std::uint8_t count) {
    const std::int32_t value = QueryLiveData(selector, count);
    Record(liveDataAnswered_, kErrorFailedRead);
    return value;
}

// The count is capped at 4 and the answer must have 2 * count digits. An answer of the wrong
// length returns 0 without adding a failure. Silence adds one, and the count is reset only when it
// reaches kReceiveFailureLimit, which stops the session, closes the port and returns -1.
std::int32_t CEcuProtocol::QueryLiveData(std::uint8_t selector, std::uint8_t count) {
    liveDataAnswered_ = false;
    if (!link_.IsOpen()) return 0;
    count = std::min<std::uint8_t>(count, 4);
    Touch();
    std::string command = "b";
    command += HexField(selector, 2);
    command += HexField(count, 2);
    // A late answer to an earlier command would otherwise pass for this value.
    link_.Flush();
    std::optional<std::string> line;
    // A send that fails is this query's failure: it is counted, and its reconnect opens the port
    // again (the failed send has closed it).
    if (link_.SendLine(command)) {
        Pace();
        for (int i = 0; i < kFurtherReads && !line; ++i) line = link_.ReadLine(PaceMs());
    }
    Touch();
    if (line) {
        if (!IsHexAnswer(*line, 2u * count)) return 0;
        liveDataAnswered_ = true;
        return static_cast<std::int32_t>(HexValue(*line));
    }
    if (++receiveFailures_ >= kReceiveFailureLimit) {
        Stop();
        link_.Close();
        receiveFailures_ = 0;
        return -1;
    }
    Reconnect();
    clock_.SleepMs(10);
    return 0;
}

bool CEcuProtocol::OpenOrDiscover() { return link_.IsOpen() || link_.Open() || link_.Discover(ui_); }

// Flushes, sends, waits 100 ms and takes one line; nullopt when the send fails or nothing comes.
std::optional<std::string> CEcuProtocol::AskText(std::string_view command) {
    link_.Flush();
    if (!link_.SendLine(command)) return std::nullopt;
    clock_.SleepMs(100);
    return link_.ReadLine(kSingleWindowMs);
}

// The box's 8-character rate text is cut to its first six characters, so "250 kbps" gives "250
// kb".
bool CEcuProtocol::GetCANBaud(char* buffer) {
    if (buffer == nullptr) return false;
    if (!OpenOrDiscover()) {
        ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    link_.SendLine("G");
    std::optional<std::string> line = AskText("c");
    if (line && line->size() != 8) {
        // A rate text of another length: once the box is found again, the text stands as given.
        if (!link_.Discover(ui_)) {
            link_.Close();
            ui_.Message(kNotSupported, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
            return false;
        }
    } else if (!line) {
        // Silence: whatever is on the port is not the box we knew; find it again and ask once more.
        if (link_.Discover(ui_)) line = AskText("c");
        if (!line || line->size() != 8) {
            link_.Close();
            ui_.Message(line ? kNotSupported : kNotFound, kErrorCaption, common::EButtons::Ok,
                        common::EIcon::Error);
            return false;
        }
    }
    // Six characters, padded with NULs when the box gave fewer.
    const std::size_t copied = std::min<std::size_t>(line->size(), 6);
    std::copy_n(line->data(), copied, buffer);
    std::fill(buffer + copied, buffer + 6, '\0');
    return true;
}

// The code goes out as one hex digit, and any two-character answer counts as accepted. Afterwards
// "S", then "G" with 100 ms gaps, and the port is closed, so the next call has to reopen it.
bool CEcuProtocol::SetCANBaud(std::uint8_t code) {
    if (code > 0xF) return false;
    if (!OpenOrDiscover()) {
        ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    link_.SendLine("G");
    std::string command = "c";
    command += HexField(code, 1);
    std::optional<std::string> line = AskText(command);
    if (!line) {
        if (!link_.Discover(ui_) || !(line = AskText(command))) {
            link_.Close();
            ui_.Message(kNotFound, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
            return false;
        }
    }
    if (line->size() != 2) {
        ui_.Message(kNotSupported, kErrorCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    link_.SendLine("S");
    clock_.SleepMs(100);
    link_.SendLine("G");
    clock_.SleepMs(100);
    link_.Close();
    return true;
}

}  // namespace ecutalk
