#pragma once
// kestomir-cli track: builds a track layout from a lap as the Build Track dialog does, and prints one.
#include <functional>
#include <string>
#include <vector>

#include "recording/DataFile.h"

namespace kestomir::cli {

// What the command borrows from the tool: its usage and failure reports (each gives the exit status) and
// the opening of a recording named on the command line (kExitOk = 0 when it opened).
struct STrackCommandContext {
    std::function<int(const std::string&)> usage;
    std::function<int(const std::string&)> failure;
    std::function<int(recording::CDataFile&, const std::string&)> openRecording;
};

// args: everything after "track".
int TrackCommand(const std::vector<std::string>& args, const STrackCommandContext& context);

}  // namespace kestomir::cli
