#pragma once
// kestomir-cli export | stats | report: the delimited text export, the statistics of one channel and
// the printed report as a PDF, as the program's windows make them.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "recording/DataFile.h"

namespace kestomir::cli {

// Exit status of these commands: 0 ok, 1 the job failed (no such lap or channel), 2 usage, 3 a file that
// cannot be read or written.
inline constexpr int kNumbersExitFile = 3;

struct SNumbersCommandContext {
    std::function<int(const std::string&)> usage;    // prints the problem and the usage; gives 2
    std::function<int(const std::string&)> failure;  // prints the problem; gives 1
    // Opens a recording named on the command line: 0, 2 for a name that is no recording, 1 when unreadable.
    std::function<int(recording::CDataFile&, const std::string&)> openRecording;
};

void PrintNumbersUsage(FILE* to);
// command: "export", "stats" or "report"; args: everything after it.
int NumbersCommand(const std::string& command, const std::vector<std::string>& args,
                   const SNumbersCommandContext& context);

}  // namespace kestomir::cli
