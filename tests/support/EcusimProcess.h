#pragma once
// The simulator program for the life of a test: started with --link and its own options, ended by its pid.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class CEcusimProcess {
  public:
    CEcusimProcess() = default;
    CEcusimProcess(const CEcusimProcess&) = delete;
    CEcusimProcess& operator=(const CEcusimProcess&) = delete;
    ~CEcusimProcess() { Stop(); }

    // Starts program --link link extra... and waits for its "ready PATH" line. Empty on success, else the
    // reason.
    std::string Start(const std::string& program, const std::string& link,
                      const std::vector<std::string>& extra) {
        Stop();
        int out[2];
        if (pipe(out) != 0) return "pipe failed";
        std::vector<std::string> args = {program, "--link", link};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return "cannot start " + program;
        }
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        if (text.rfind("ready ", 0) != 0) return "simulator did not report ready: " + text;
        return {};
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace testsupport
