// The memory commands the box relays to the ECU: element and block reads and writes, the static table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "CommandDispatcher.h"
#include "ecusim/EcuMemory.h"

namespace ecusim {

class CMemoryCommands {
  public:
    // ecuAnswers: whether a relayed request reaches the ECU now (box relaying, matching CAN bit rate).
    CMemoryCommands(CEcuMemory& memory, std::function<bool()> ecuAnswers);

    void Register(CCommandDispatcher& dispatcher);

    static constexpr std::uint32_t kMaxBlockRead = 80;
    static constexpr std::uint32_t kMaxBlockWrite = 248;

  private:
    std::optional<CBox::SAnswer> Read(std::string_view line, int digits);
    std::optional<CBox::SAnswer> ReadBlock(std::string_view line);
    std::optional<CBox::SAnswer> Write(std::string_view line, int digits);
    std::optional<CBox::SAnswer> BlockWrite(std::string_view line);

    CEcuMemory& memory_;
    std::function<bool()> ecuAnswers_;
    // A block write in progress: where the next data frame goes and how many bytes are still expected.
    std::uint32_t blockAddress_ = 0;
    std::uint32_t blockRemaining_ = 0;
};

}  // namespace ecusim
