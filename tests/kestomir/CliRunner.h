#pragma once
// Runs a built program as a script would, through the shell: its exit status, everything it printed and,
// kept apart in a file, everything it complained about.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kestomir::testing {

struct SRun {
    int status = -1;  // -1 when the program did not exit by itself (killed by a signal, or never started)
    std::string out, err;
};

// One shell word whatever the text holds: inside single quotes only a single quote needs care.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A shell command line with its standard output read to the end, and err read from errFile when the
// command line sends standard error there.
inline SRun RunShell(const std::string& command, const std::filesystem::path& errFile = {}) {
    SRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errFile.empty()) {
        std::ifstream err(errFile);
        run.err.assign(std::istreambuf_iterator<char>(err), {});
    }
    return run;
}

// environment: "NAME=VALUE ..." or an env command put before the program, already quoted where needed.
// Standard error goes to a file in folder rather than a second pipe, which the program could fill and
// block on while the test is still reading the first.
inline SRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& folder, const std::string& environment = "") {
    std::string command = environment.empty() ? Quote(program) : environment + " " + Quote(program);
    for (const std::string& a : args) command += " " + Quote(a);
    const std::filesystem::path errFile = folder / "stderr.txt";
    command += " 2>" + Quote(errFile.string());
    return RunShell(command, errFile);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kestomir::testing
