#pragma once
// kestomir-cli math: the function and constant stores from the command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kestomir::cli {

// The folder the log analysis program keeps its stores in: $XDG_CONFIG_HOME/Kestomir/Config, or
// ~/.config/Kestomir/Config when XDG_CONFIG_HOME is unset or not an absolute path.
std::filesystem::path DefaultConfigFolder();
// The help text of the math commands with the rules of the formula language, part of kestomir-cli --help.
void PrintMathUsage(std::FILE* to);
// args are what follows "math". Returns the exit status.
int MathCommand(const std::vector<std::string>& args);

}  // namespace kestomir::cli
