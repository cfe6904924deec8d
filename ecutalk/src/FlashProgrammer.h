#pragma once
// Flash programming through the ECU's boot loader, which listens only just after the ECU is
// powered up: wait for its announcement, send the guard and the header, then the data in 8-byte
// frames that get no answer, and take the check value it ends with. A failure at any step ends
// the run with 0; once frames are going out nothing cancels them, since a half-written flash
// leaves an ECU that only its boot loader can bring back.
#include <cstdint>
#include <optional>
#include <string>

#include "EcuProtocol.h"
#include "IClock.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace ecutalk {

inline constexpr const char* kReadyToProgramTitle = "Ready to Program ECU";
inline constexpr const char* kSwitchOnIgnitionText = "Switch ON Ignition";
inline constexpr const char* kNoFirstLineText = "Timeout with no Response from ECU - Check Connections!";
inline constexpr const char* kNoHeaderAnswerText = "4 No Response from ECU - Check Connections!";
inline constexpr const char* kProgrammingCaption = "ERROR!";

class CFlashProgrammer {
  public:
    // How often the wait for the boot loader's first line looks for Escape and pumps messages.
    static constexpr int kFirstLinePollMs = 20;
    // Lines that follow the announcement are dropped until this long after it.
    static constexpr int kSettleWindowMs = 1000;
    static constexpr int kAfterSendMs = 50;
    static constexpr int kHeaderAnswerMs = 5000;
    static constexpr int kFastFrameGapUs = 200;
    static constexpr int kFrameGapMs = 2;
    static constexpr int kBeforeCheckMs = 500;
    static constexpr int kCheckAnswerMs = 500;
    // Announcement lines dropped at most (a line that never stops talking cannot hold us).
    static constexpr int kMaxSettleLines = 1000;

    CFlashProgrammer(CEcuProtocol& protocol, CSerialLink& link, IClock& clock,
                     common::ISettingsStore& settings, common::IUserInteraction& ui);

    // 1 on success, 0 on failure; progress(f) before each frame f.
    bool ProgBlock(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                   ProgressFn progress);

    // The guard frame and the header as sent for address and length (rounded up to whole frames).
    static std::string GuardLine(std::uint64_t guard);
    static std::string HeaderLine(std::uint32_t address, std::uint32_t roundedLength);
    // Frame f of data: 8 bytes, those beyond length sent as 0xFF (erased flash).
    static std::string FrameLine(const std::uint8_t* data, std::uint32_t length, std::uint32_t frame);

  private:
    enum class EFirstLine { Line, Escape, Nothing };
    bool Program(std::uint32_t address, const std::uint8_t* data, std::uint32_t length, ProgressFn progress);
    EFirstLine AwaitFirstLine(std::optional<std::string>& line);

    CEcuProtocol& protocol_;
    CSerialLink& link_;
    IClock& clock_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
};

}  // namespace ecutalk
