/*
 * Starts the simulator program as a child process with its standard output on a pipe, and counts
 * it ready only when the first line it prints begins with "ready ". Kill, or the destructor, sends
 * it SIGTERM and waits for it to exit. Copying is deleted, so only one object ever signals and
 * reaps a given child.
 */
#pragma once
// The simulator program on its own pseudo-terminal, for the life of a test or benchmark.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

#ifdef ECUSIM_PROGRAM
// The build may supply the program path. If it does not, the path is empty, the constructor
// returns at once and Ready() stays false.
#define ECUSIM_PROGRAM_PATH ECUSIM_PROGRAM
#else
#define ECUSIM_PROGRAM_PATH ""
#endif

class SimulatorProcess {
  public:
    // Starts program with --link link and extra; Ready() once it has published the link.
    SimulatorProcess(const std::string& program, const std::filesystem::path& link,
                     std::vector<std::string> extra) {
        if (program.empty()) return;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        std::vector<std::string> args = {program, "--link", link.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        // argv[0] is used as a path as it stands and is not searched for in PATH. If the spawn
        // fails, pid_ is reset to -1, so Kill has nothing to do.
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        FILE* out = ::fdopen(pipeFds[0], "r");
        char buf[512];
        // Only the first line is read, and reading it blocks until the child prints or exits.
        if (pid_ > 0 && out != nullptr && std::fgets(buf, sizeof buf, out) != nullptr)
            ready_ = std::string(buf).rfind("ready ", 0) == 0;
        if (out != nullptr) std::fclose(out);
    }
    ~SimulatorProcess() { Kill(); }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // waitpid blocks until the child has exited, and resetting pid_ makes a second call (the
    // destructor after an explicit Kill) do nothing.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    bool Ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};
