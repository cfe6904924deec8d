#pragma once
// kestomir-cli chart: draws channels of one lap against time or distance into a PNG, as the chart window
// draws them.
#include <string>
#include <vector>

#include "TrackCommand.h"

namespace kestomir::cli {

// args: everything after "chart". The context is the track command's: usage, failure, opening a recording.
int ChartCommand(const std::vector<std::string>& args, const STrackCommandContext& context);

}  // namespace kestomir::cli
