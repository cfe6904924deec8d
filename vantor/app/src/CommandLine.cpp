/*
 * Turns the program's arguments into an SCommandLine. Switches that come before a "--" set flags,
 * and the first non-empty argument that is not a switch becomes the file.
 */
#include "vantor/app/CommandLine.h"

namespace vantor::app {

SCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    SCommandLine cmd;
    bool switches = true;
    for (const std::string& arg : args) {
        if (switches && arg == "--") {
            switches = false;
            continue;
        }
        // A lone "-" is not a switch, so it can be the file; unknown switches are skipped.
        if (switches && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--Restart") cmd.restarted = true;
            if (arg == "--connect") cmd.connect = true;
            continue;
        }
        if (cmd.file.empty() && !arg.empty()) cmd.file = arg;
    }
    return cmd;
}

}  // namespace vantor::app
