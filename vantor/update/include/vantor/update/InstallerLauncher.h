#pragma once
// Starts the downloaded installer as its own process: the program with its argument list,
// never a command line for a shell, so no name or argument is ever interpreted.
#include <string>

#include "vantor/update/UpdateTexts.h"

namespace vantor::update {

// The command that runs the installer at path in silent mode.
SInstallerCommand InstallerCommand(const std::string& path);

// Starts command detached (it outlives the program) in the installer's folder. False with error
// when it does not start.
bool StartInstaller(const SInstallerCommand& command, std::string* error);

// The command as one line for people to read: each part quoted when it holds a space.
std::string CommandLineText(const SInstallerCommand& command);

}  // namespace vantor::update
