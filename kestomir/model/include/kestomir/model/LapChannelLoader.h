#pragma once
// Loads one channel of one lap by the name a user gives it: a recorded channel's long name, "@NAME" (a
// stored math function) or "#FORMULA" (an inline formula), optionally with its distance array integrated
// from the lap's speed. The documents, the command-line tool and the tests share it.
//
// One load (the File Manager's selection, a move to another lap, one command) is framed by BeginLoad:
// it reads the stores again, so functions defined since the last load count, and within it the distance
// of a lap is built once and shared by every channel of that lap, and a missing speed channel is
// reported once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/Distance.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/model/KestomirSettings.h"
#include "recording/DataFile.h"
#include "recording/LapData.h"

namespace common {
class IUserInteraction;
}

namespace kestomir::model {

inline constexpr const char* kNoSpeedChannel = "Unable to find Speed channel";

// The conversion options of the settings, bounded (the settings store is outside input).
math::SSpaceOptions SpaceOptionsOf(const SKestomirSettings& settings);

class CLapChannelLoader {
  public:
    enum class EDistance {
        None,     // the channel alone
        Quiet,    // with its distance when the recording has a speed channel, without a word otherwise
        Reported  // with its distance; a missing speed channel is reported (once per load)
    };

    // Without a configuration folder there are no stored functions or constants; without settings the
    // defaults apply. settings, when given, is read at every load and must outlive the loader.
    CLapChannelLoader();
    CLapChannelLoader(std::filesystem::path configFolder, const SKestomirSettings* settings);

    // Starts a load: reads the stores again and forgets the distances built and the reports made.
    void BeginLoad();
    // The lap channel, or nullptr after the message (ui may be null: messages then only go to LastError).
    std::unique_ptr<recording::CLapData> Load(recording::CDataFile& file, int lapId, const std::string& name,
                                              EDistance distance, common::IUserInteraction* ui);
    // Fills lap's distance array and lap distance; false (lap unchanged) when there is no speed or the
    // speed function fails.
    bool BuildDistance(recording::CDataFile& file, recording::CLapData& lap, bool report,
                       common::IUserInteraction* ui);

    // The names of the stored functions as the store holds them now (none without a configuration folder).
    std::vector<std::string> StoredFunctionNames() const;

    // The last message, whether shown or not.
    const std::string& LastError() const { return lastError_; }
    const math::CMathFunctionStore& Functions() const { return functions_; }
    const math::CMathConstantStore& Constants() const { return constants_; }

  private:
    bool Distance(recording::CDataFile& file, recording::CLapData& lap, bool report,
                  common::IUserInteraction* ui, const recording::CLapData* loaded);
    std::unique_ptr<recording::CLapData> LoadMath(recording::CDataFile& file, int lapId,
                                                  const std::string& name, common::IUserInteraction* ui);
    void Report(const std::string& message, common::IUserInteraction* ui);
    const SKestomirSettings& Settings() const { return settings_ ? *settings_ : defaults_; }

    std::optional<std::filesystem::path> folder_;
    const SKestomirSettings* settings_ = nullptr;
    SKestomirSettings defaults_;
    math::CMathFunctionStore functions_;
    math::CMathConstantStore constants_;
    bool begun_ = false;
    bool speedReported_ = false;
    std::string storeProblem_;
    // Distances built in this load, by recording and lap; nothing when building failed (not tried again).
    std::map<std::pair<std::filesystem::path, int>, std::optional<math::SDistance>> distances_;
    std::string lastError_;
};

}  // namespace kestomir::model
