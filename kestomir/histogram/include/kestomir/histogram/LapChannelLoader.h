#pragma once
// The names the histogram and XY charts load channels by. A user types a recorded channel's long name,
// "@" and a stored function, "#" and a formula, or a name with one of "+-*/()" in it, which becomes a
// formula unless the recording has a channel of exactly that name ("Air/Fuel"). The loading itself is the
// program's lap channel loader, as for every other chart.
#include <filesystem>
#include <memory>
#include <string>

#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"

namespace kestomir::histogram {

// What loading takes: the typed name, "#" + it when it reads as a formula, or "@NAME" / "#FORMULA" as given.
std::string LoadNameFor(recording::CDataFile& file, const std::string& typed);

// A loader on the math stores of configFolder; without a folder, formulas have numbers and channels only.
std::unique_ptr<model::CLapChannelLoader> LoaderFor(const std::filesystem::path& configFolder);

}  // namespace kestomir::histogram
