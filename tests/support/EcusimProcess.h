#pragma once
// The simulator program for the life of a test or benchmark: started with its options, waited for
// until it has published its port, and ended by its pid. Every wait has a deadline, so a simulator
// that hangs fails the test instead of holding the whole run: one that does not say "ready" in time
// is killed, and one that does not end within a grace period after the stop signal is killed too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

class CEcusimProcess {
  public:
    using Clock = std::chrono::steady_clock;
    using Milliseconds = std::chrono::milliseconds;

    // Generous: a sanitizer build on a loaded machine starts slowly, and a healthy start takes
    // milliseconds, so only a hung program ever reaches these.
    static constexpr Milliseconds kReadyDeadline{20000};
    static constexpr Milliseconds kStopGrace{5000};

    // What a program run to its end left behind.
    struct SRun {
        std::optional<int> status;  // exit status; nullopt when it was killed at the deadline
        std::string output;         // its standard output
    };

    CEcusimProcess() = default;
    CEcusimProcess(const CEcusimProcess&) = delete;
    CEcusimProcess& operator=(const CEcusimProcess&) = delete;
    ~CEcusimProcess() { Stop(); }

    // Starts program --link link extra... and waits for its line "ready LINK". Empty on success,
    // else the reason (and the program is gone again).
    std::string Start(const std::string& program, const std::string& link,
                      const std::vector<std::string>& extra, Milliseconds readyDeadline = kReadyDeadline) {
        Stop();
        std::vector<std::string> arguments = {"--link", link};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        if (!Spawn(program, arguments)) return "cannot start " + program;
        const std::optional<std::string> line = NextLine(readyDeadline);
        if (line == "ready " + link) return {};
        Kill();
        return line ? "the simulator said \"" + *line + "\" instead of \"ready " + link + "\""
                    : "the simulator did not report ready within " + std::to_string(readyDeadline.count()) +
                          " ms";
    }

    // The next line of the program's standard output (without its line feed), or nullopt when none
    // completes within the deadline or the output has ended.
    std::optional<std::string> NextLine(Milliseconds deadline = kReadyDeadline) {
        const auto end = Clock::now() + deadline;
        for (;;) {
            const auto newline = output_.find('\n');
            if (newline != std::string::npos) {
                std::string line = output_.substr(0, newline);
                output_.erase(0, newline + 1);
                return line;
            }
            if (!ReadSome(end)) return std::nullopt;
        }
    }

    // Sends signal and waits up to grace for the program to end, then kills it. Its exit status
    // when it ended by itself (128 + the signal when a signal ended it), nullopt when it had to be
    // killed or was not running.
    std::optional<int> Stop(int signal = SIGTERM, Milliseconds grace = kStopGrace) {
        if (pid_ <= 0) return std::nullopt;
        ::kill(pid_, signal);
        std::optional<int> status = WaitUntil(Clock::now() + grace);
        if (!status) Kill();
        CloseOutput();
        return status;
    }

    bool Running() const { return pid_ > 0; }
    // The program's process id while it runs (-1 otherwise), e.g. to send it a signal.
    pid_t Pid() const { return pid_; }

    // Runs program with arguments to its end (for --help and refused options), killing it at the
    // deadline.
    static SRun Run(const std::string& program, const std::vector<std::string>& arguments,
                    Milliseconds deadline = kReadyDeadline) {
        CEcusimProcess process;
        SRun run;
        if (!process.Spawn(program, arguments)) return run;
        const auto end = Clock::now() + deadline;
        while (process.ReadSome(end)) {
        }
        run.output = std::move(process.output_);
        run.status = process.WaitUntil(end);
        if (!run.status) process.Kill();
        process.CloseOutput();
        return run;
    }

  private:
    bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        std::vector<std::string> all = {program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            pid_ = -1;
            return false;
        }
        stdout_ = out[0];
        output_.clear();
        return true;
    }

    // Appends what the program wrote; false once the deadline has passed or the output has ended.
    bool ReadSome(Clock::time_point end) {
        while (stdout_ >= 0) {
            const auto left = std::chrono::duration_cast<Milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd entry{stdout_, POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 200)));
            if (ready <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
            if (n <= 0) {
                CloseOutput();
                return false;
            }
            output_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    }

    std::optional<int> WaitUntil(Clock::time_point end) {
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_ || done < 0) {
                pid_ = -1;
                if (done < 0) return std::nullopt;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(Milliseconds(5));
        }
        return std::nullopt;
    }

    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        CloseOutput();
    }

    void CloseOutput() {
        if (stdout_ >= 0) ::close(stdout_);
        stdout_ = -1;
    }

    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string output_;
};

}  // namespace testsupport
