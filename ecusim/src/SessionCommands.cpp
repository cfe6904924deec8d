/*
 * Serves the box's own commands from the shared SBoxSession and read-only ECU memory. "G" and "S"
 * set the relaying flag that SBoxSession::Relays tests, and "c" changes the bit rate code it
 * compares. Each handler accepts only its exact form and returns nullopt otherwise. Only live data
 * depends on EcuAnswers; identity, bit rate and analogue answer from box state alone.
 */
#include "SessionCommands.h"

#include "HexText.h"

namespace ecusim {

namespace {
CBox::SAnswer Answer(std::string line) { return CBox::SAnswer{true, std::move(line), false}; }
CBox::SAnswer Silent() { return CBox::SAnswer{}; }
}  // namespace

CSessionCommands::CSessionCommands(SBoxSession& session, const CEcuMemory& memory)
    : session_(session), memory_(memory) {}

void CSessionCommands::Register(CCommandDispatcher& dispatcher) {
    dispatcher.Add("q", [this](std::string_view line) { return Identity(line); });
    dispatcher.Add("G", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        // The dispatcher routes by prefix, so a longer line beginning with "G" is rejected here.
        if (line != "G") return std::nullopt;
        session_.relaying = true;
        return Silent();
    });
    dispatcher.Add("S", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "S") return std::nullopt;
        session_.relaying = false;
        return Silent();
    });
    dispatcher.Add("c", [this](std::string_view line) { return BitRate(line); });
    dispatcher.Add("b", [this](std::string_view line) { return LiveData(line); });
    dispatcher.Add("a0", [this](std::string_view line) { return Analogue(line); });
}

// Only codes 0 and 1 have their own names; any other code reports the 250 kbps text.
std::string CSessionCommands::BitRateName(int code) {
    switch (code) {
        case 0:
            return "1000kbps";
        case 1:
            return "500 kbps";
        default:
            return "250 kbps";
    }
}

std::optional<CBox::SAnswer> CSessionCommands::Identity(std::string_view line) {
    if (line != "q") return std::nullopt;
    // With echo on, the answer starts with the query itself and a carriage return.
    if (session_.echoIdentity) return Answer("q\r" + session_.identity);
    return Answer(session_.identity);
}

// A bare "c" queries the rate, and "c" plus one hex digit sets it. Digits 3..F answer "er" and
// leave the code as it was.
std::optional<CBox::SAnswer> CSessionCommands::BitRate(std::string_view line) {
    if (line == "c") return Answer(BitRateName(session_.canBitRateCode));
    if (line.size() != 2) return std::nullopt;
    const auto code = ParseHex(line.substr(1));
    if (!code) return std::nullopt;
    if (*code > 2) return Answer("er");
    session_.canBitRateCode = static_cast<int>(*code);
    return Answer("ok");
}

std::optional<CBox::SAnswer> CSessionCommands::LiveData(std::string_view line) {
    // For example, "b0A03" asks for live bytes 10..12 and is answered with 6 hex digits.
    if (line.size() != 5) return std::nullopt;
    const auto selector = ParseHex(line.substr(1, 2));
    const auto count = ParseHex(line.substr(3, 2));
    if (!selector || !count) return std::nullopt;
    if (*count < 1 || *count > kMaxLiveCount) return Silent();
    // The whole requested range must lie inside the live values area.
    if (*selector + *count > kLiveValuesSize) return Silent();
    if (!session_.EcuAnswers()) return Silent();
    std::string text;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto byte = memory_.ReadByte(kLiveValues + static_cast<std::uint32_t>(*selector + i));
        // A byte the memory cannot read goes out as 00, so the answer keeps its length.
        text += FormatHex(byte.value_or(0), 2);
    }
    return Answer(std::move(text));
}

std::optional<CBox::SAnswer> CSessionCommands::Analogue(std::string_view line) {
    if (line.size() != 3) return std::nullopt;
    const char channel = line[2];
    // The channel is one decimal digit below kAnalogueChannels; anything else gets silence.
    if (channel < '0' || channel >= '0' + kAnalogueChannels) return Silent();
    return Answer(FormatHex(session_.analogue[static_cast<std::size_t>(channel - '0')], 4));
}

}  // namespace ecusim
