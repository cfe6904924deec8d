#pragma once
// kestomir-cli histogram: the bars of one channel over one lap, as the histogram chart counts them.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "recording/DataFile.h"

namespace kestomir::cli {

// What the command borrows from the tool: its usage and failure reports (each gives the exit status) and
// the opening of a recording named on the command line (0 when it opened).
struct SHistogramCommandContext {
    std::function<int(const std::string&)> usage;
    std::function<int(const std::string&)> failure;
    std::function<int(recording::CDataFile&, const std::string&)> openRecording;
};

// The command's part of kestomir-cli --help.
void PrintHistogramUsage(std::FILE* to);
// args: everything after "histogram".
int HistogramCommand(const std::vector<std::string>& args, const SHistogramCommandContext& context);

}  // namespace kestomir::cli
