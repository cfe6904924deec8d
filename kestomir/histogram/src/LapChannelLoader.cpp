/*
 * Helpers that turn a typed channel name into the name to load, and that build the lap channel
 * loader each chart document owns.
 */
#include "kestomir/histogram/LapChannelLoader.h"

#include "kestomir/histogram/XYPicture.h"

namespace kestomir::histogram {

std::string LoadNameFor(recording::CDataFile& file, const std::string& typed) {
    // Empty names and names starting with '@' or '#' pass unchanged, as does any name found among
    // the channel long names; otherwise a name with an operator character gets a '#', so "A+B"
    // becomes "#A+B".
    if (typed.empty() || typed.front() == '@' || typed.front() == '#') return typed;
    if (file.LoadChannelTable() && file.GetChannelIndexByLongName(typed) >= 0) return typed;
    return LooksLikeFormula(typed) ? "#" + typed : typed;
}

std::unique_ptr<model::CLapChannelLoader> LoaderFor(const std::filesystem::path& configFolder) {
    // Without a config folder the loader is default-constructed.
    if (configFolder.empty()) return std::make_unique<model::CLapChannelLoader>();
    return std::make_unique<model::CLapChannelLoader>(configFolder, nullptr);
}

}  // namespace kestomir::histogram
