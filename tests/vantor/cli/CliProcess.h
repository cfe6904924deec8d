#pragma once
// Runs the built vantor-cli as a shell would, with its own settings folder, and keeps what it
// wrote to standard output and standard error.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vantor::cli::testing {

struct SCliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// configHome becomes XDG_CONFIG_HOME; the output files are kept in scratch.
inline SCliResult RunCli(const std::filesystem::path& configHome, const std::filesystem::path& scratch,
                         const std::vector<std::string>& args) {
    std::string command =
        "XDG_CONFIG_HOME=" + ShellQuote(configHome.string()) + " " + ShellQuote(VANTOR_CLI_PATH);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    command += " >" + ShellQuote((scratch / "out.txt").string()) + " 2>" +
               ShellQuote((scratch / "err.txt").string());
    SCliResult r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = FileText(scratch / "out.txt");
    r.err = FileText(scratch / "err.txt");
    return r;
}

}  // namespace vantor::cli::testing
