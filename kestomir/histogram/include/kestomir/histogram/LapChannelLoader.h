#pragma once
// Loads a channel of a lap by the name a user typed: a recorded channel's long name, "@" and a stored
// function, "#" and a formula, or a name with one of "+-*/()" in it, which becomes a formula unless the
// recording has a channel of exactly that name ("Air/Fuel"). Formulas run in the math sandbox over the
// lap's recorded channels.
#include <filesystem>
#include <memory>
#include <string>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "recording/DataFile.h"
#include "recording/LapData.h"

namespace kestomir::histogram {

// The two math stores, read from a configuration folder (or empty when there is none).
class CMathStores {
  public:
    CMathStores() : names_(functions_, constants_) {}
    explicit CMathStores(const std::filesystem::path& folder);
    const math::CMathNames& Names() const { return names_; }

  private:
    math::CMathFunctionStore functions_;
    math::CMathConstantStore constants_;
    math::CMathNames names_;
};

// What loading takes: the typed name, "#" + it when it reads as a formula, or "@NAME" / "#FORMULA" as given.
std::string LoadNameFor(recording::CDataFile& file, const std::string& typed);

// The lap channel, or nullptr with error set to the message for the user. A formula's channel has the key
// "#ACC" (a stored function's "@NAME") and its range as descriptor Min and Max.
std::unique_ptr<recording::CLapData> LoadLapChannel(recording::CDataFile& file, int lapId,
                                                    const std::string& loadName,
                                                    const math::CMathNames& names, std::string* error);

}  // namespace kestomir::histogram
