#pragma once
#include <string>
#include <vector>

namespace vantor::app {

struct SCommandLine {
    std::string file;        // the first argument that is not a switch; empty when none
    bool restarted = false;  // "--Restart" was given (it changes nothing: the copy starts normally)
};

// args are the program's arguments without the program name. Arguments starting with '-' are
// switches; unknown ones (and "--Restart") are ignored. "--" ends the switches.
SCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace vantor::app
