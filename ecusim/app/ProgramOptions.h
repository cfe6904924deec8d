// The `ecusim` program's command line.
#pragma once

#include <string>
#include <vector>

#include "ecusim/SBoxConfig.h"
#include "ecusim/SFaultPlan.h"

namespace ecusim {

struct SProgramOptions {
    SBoxConfig box;
    SFaultPlan faults;
    std::string linkPath;
    bool verbose = false;
    bool help = false;
};

// defaultCalibration: used when no --cal is given and the file exists.
// False with error set on a bad command line.
bool ParseProgramOptions(const std::vector<std::string>& arguments, const std::string& defaultCalibration,
                         SProgramOptions& options, std::string& error);

std::string ProgramHelp();

}  // namespace ecusim
