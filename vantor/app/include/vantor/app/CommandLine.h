#pragma once
#include <string>
#include <vector>

namespace vantor::app {

struct SCommandLine {
    std::string file;        // the first argument that is not a switch; empty when none
    bool restarted = false;  // "--Restart" was given (it changes nothing: the copy starts normally)
    bool connect = false;    // "--connect": connect to the ECU once the window is up (the demo's way in)
};

// args are the program's arguments without the program name. Arguments starting with '-' are
// switches; "--connect" asks for a connection at start, unknown ones (and "--Restart") are ignored. "--" ends
// the switches.
SCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace vantor::app
