/*
 * Serves the box's relayed memory commands against the simulated ECU memory. Register binds each
 * "s005x" prefix to a handler. A handler returns nullopt for a line of the wrong form, a silent
 * answer when the ECU cannot answer, the address is missing or the command gives no reply, and a
 * hex text answer otherwise. The line form is always checked before ecuAnswers_, so malformed
 * lines are rejected whatever the relay state. Block writes are stateful: a header sets
 * blockAddress_ and blockRemaining_, and the following 16-digit data frames each use up 8 bytes.
 */
#include "MemoryCommands.h"

#include <string>

#include "HexText.h"
#include "ecusim/EcuMap.h"

namespace ecusim {

namespace {
// Every command is this prefix followed by 8 hex digits of address.
constexpr std::size_t kPrefixLength = 5;  // "s005x"
constexpr std::size_t kAddressDigits = 8;

CBox::SAnswer Answer(std::string line) { return CBox::SAnswer{true, std::move(line), false}; }
CBox::SAnswer Silent() { return CBox::SAnswer{}; }
}  // namespace

CMemoryCommands::CMemoryCommands(CEcuMemory& memory, std::function<bool()> ecuAnswers)
    : memory_(memory), ecuAnswers_(std::move(ecuAnswers)) {}

void CMemoryCommands::Register(CCommandDispatcher& dispatcher) {
    // The digit count is the answer width: 8 for a double word, 4 for a word, 2 for a byte; writes
    // 54..56 use the same widths.
    dispatcher.Add("s0050", [this](std::string_view line) { return Read(line, 8); });
    dispatcher.Add("s0051", [this](std::string_view line) { return Read(line, 4); });
    dispatcher.Add("s0052", [this](std::string_view line) { return Read(line, 2); });
    dispatcher.Add("s0053", [this](std::string_view line) { return ReadBlock(line); });
    dispatcher.Add("s0054", [this](std::string_view line) { return Write(line, 8); });
    dispatcher.Add("s0055", [this](std::string_view line) { return Write(line, 4); });
    dispatcher.Add("s0056", [this](std::string_view line) { return Write(line, 2); });
    dispatcher.Add("s0057", [this](std::string_view line) { return BlockWrite(line); });
}

std::optional<CBox::SAnswer> CMemoryCommands::Read(std::string_view line, int digits) {
    // Only exactly prefix plus address is accepted, for example "s0052" followed by "00001000", 13
    // characters.
    if (line.size() != kPrefixLength + kAddressDigits) return std::nullopt;
    const auto address = ParseHex(line.substr(kPrefixLength, kAddressDigits));
    if (!address) return std::nullopt;
    if (!ecuAnswers_()) return Silent();
    const auto at = static_cast<std::uint32_t>(*address);
    std::optional<std::uint32_t> value;
    // Any width other than 2 or 4 reads a double word.
    switch (digits) {
        case 2:
            value = memory_.ReadByte(at);
            break;
        case 4:
            value = memory_.ReadWord(at);
            break;
        default:
            value = memory_.ReadDWord(at);
            break;
    }
    // An address the ECU does not have gets no answer on the bus, so none on the line.
    if (!value) return Silent();
    return Answer(FormatHex(*value, digits));
}

// Two forms share this prefix. 13 characters with the all-ones address answer the static table
// offset, and any other 13-character address is rejected. 15 characters add a 2-digit count of
// bytes to read.
std::optional<CBox::SAnswer> CMemoryCommands::ReadBlock(std::string_view line) {
    if (line.size() == kPrefixLength + kAddressDigits) {
        const auto address = ParseHex(line.substr(kPrefixLength, kAddressDigits));
        if (!address || *address != 0xFFFFFFFFu) return std::nullopt;
        if (!ecuAnswers_()) return Silent();
        return Answer(FormatHex(kStaticTableOffset, 8));
    }
    if (line.size() != kPrefixLength + kAddressDigits + 2) return std::nullopt;
    const auto address = ParseHex(line.substr(kPrefixLength, kAddressDigits));
    const auto count = ParseHex(line.substr(kPrefixLength + kAddressDigits, 2));
    if (!address || !count) return std::nullopt;
    // A well-formed line with a count outside 1..kMaxBlockRead gets silence, not rejection.
    if (*count < 1 || *count > kMaxBlockRead) return Silent();
    if (!ecuAnswers_()) return Silent();
    // The count check above keeps length within this buffer.
    std::uint8_t bytes[kMaxBlockRead];
    const auto length = static_cast<std::uint32_t>(*count);
    if (!memory_.ReadBlock(static_cast<std::uint32_t>(*address), bytes, length)) return Silent();
    std::string text;
    text.reserve(length * 2);
    // Each byte becomes two hex digits, so 80 bytes give 160 characters.
    for (std::uint32_t i = 0; i < length; ++i) text += FormatHex(bytes[i], 2);
    return Answer(std::move(text));
}

std::optional<CBox::SAnswer> CMemoryCommands::Write(std::string_view line, int digits) {
    // The value's width is set by the length: "s0056" with 8 address digits and 2 value digits is
    // 15 characters.
    if (line.size() != kPrefixLength + kAddressDigits + static_cast<std::size_t>(digits)) return std::nullopt;
    const auto address = ParseHex(line.substr(kPrefixLength, kAddressDigits));
    // The value is the rest of the line, whose length was fixed above, so the casts below never
    // cut off digits.
    const auto value = ParseHex(line.substr(kPrefixLength + kAddressDigits));
    if (!address || !value) return std::nullopt;
    if (!ecuAnswers_()) return Silent();
    const auto at = static_cast<std::uint32_t>(*address);
    switch (digits) {
        case 2:
            memory_.WriteByte(at, static_cast<std::uint8_t>(*value));
            break;
        case 4:
            memory_.WriteWord(at, static_cast<std::uint16_t>(*value));
            break;
        default:
            memory_.WriteDWord(at, static_cast<std::uint32_t>(*value));
            break;
    }
    return Silent();
}

// A header and a data frame are told apart by length alone: 15 characters against 21.
std::optional<CBox::SAnswer> CMemoryCommands::BlockWrite(std::string_view line) {
    if (line.size() == kPrefixLength + kAddressDigits + 2) {
        // Header: address and a count of 8..248 in steps of 8. A bad header ends any block in progress.
        const auto address = ParseHex(line.substr(kPrefixLength, kAddressDigits));
        const auto count = ParseHex(line.substr(kPrefixLength + kAddressDigits, 2));
        if (!address || !count) return std::nullopt;
        // Cleared before the count is checked, so a bad count or a silent ECU leaves no block open
        // for later frames.
        blockRemaining_ = 0;
        // A count of 0x10 (16) is accepted, while 0x0C (12) is not a multiple of 8 and 0x00 is
        // below 8.
        if (*count < 8 || *count > kMaxBlockWrite || *count % 8 != 0) return Silent();
        if (!ecuAnswers_()) return Silent();
        blockAddress_ = static_cast<std::uint32_t>(*address);
        blockRemaining_ = static_cast<std::uint32_t>(*count);
        return Silent();
    }
    if (line.size() == kPrefixLength + 16) {
        const auto data = ParseHex(line.substr(kPrefixLength, 16));
        if (!data) return std::nullopt;
        // A data frame without a header (or after the announced count) has nowhere to go.
        if (blockRemaining_ == 0 || !ecuAnswers_()) return Silent();
        std::uint8_t bytes[8];
        // The first digit pair goes to the lowest address, so bytes[0] is the top byte of the
        // parsed 64-bit value.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(*data >> (56 - 8 * i));
        memory_.WriteBlock(blockAddress_, bytes, 8);
        blockAddress_ += 8;
        // Counts are multiples of 8, so this reaches exactly zero; frames after that fall into the
        // silent branch above.
        blockRemaining_ -= 8;
        return Silent();
    }
    return std::nullopt;
}

}  // namespace ecusim
