// The box's own commands: identity, go and stop, CAN bit rate, live data, analogue inputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CommandDispatcher.h"
#include "SBoxSession.h"
#include "ecusim/EcuMemory.h"

namespace ecusim {

class CSessionCommands {
  public:
    CSessionCommands(SBoxSession& session, const CEcuMemory& memory);

    void Register(CCommandDispatcher& dispatcher);

    // The 8-character name of a CAN bit rate code as the box reports it.
    static std::string BitRateName(int code);

    static constexpr std::uint32_t kMaxLiveCount = 4;

  private:
    std::optional<CBox::SAnswer> Identity(std::string_view line);
    std::optional<CBox::SAnswer> BitRate(std::string_view line);
    std::optional<CBox::SAnswer> LiveData(std::string_view line);
    std::optional<CBox::SAnswer> Analogue(std::string_view line);

    SBoxSession& session_;
    const CEcuMemory& memory_;
};

}  // namespace ecusim
