// The ecusim program on a real pseudo-terminal, driven as a host would drive a serial port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EcusimProcess.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kGenerous = 10s;  // for things that normally take milliseconds
using CSimulator = testsupport::CEcusimProcess;

// The host's end: the published path opened as a plain serial device.
class CPort {
  public:
    explicit CPort(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        termios settings{};
        tcgetattr(fd_, &settings);
        cfmakeraw(&settings);
        tcsetattr(fd_, TCSANOW, &settings);
    }
    ~CPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }

    // All of bytes, waiting while the terminal is full.
    bool Send(const std::string& bytes) {
        std::size_t done = 0;
        const auto deadline = Clock::now() + kGenerous;
        while (done < bytes.size() && Clock::now() < deadline) {
            const ssize_t count = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
            } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                pollfd entry{fd_, POLLOUT, 0};
                ::poll(&entry, 1, 50);
            }
        }
        return done == bytes.size();
    }
    // One line without its carriage return, or nullopt when none completes in time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = kGenerous) {
        const auto deadline = Clock::now() + timeout;
        while (true) {
            const auto end = buffer_.find('\r');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms) return std::nullopt;
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[512];
            const ssize_t count = ::read(fd_, buffer, sizeof(buffer));
            if (count > 0) buffer_.append(buffer, static_cast<std::size_t>(count));
            if (count == 0 || (count < 0 && errno != EAGAIN)) return std::nullopt;
        }
    }
    // Whatever arrives next (waiting up to timeout for it), dropped; how many bytes that was.
    std::size_t ReadSome(std::chrono::milliseconds timeout) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return 0;
        char buffer[512];
        const ssize_t count = ::read(fd_, buffer, sizeof(buffer));
        return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    std::optional<std::string> Exchange(const std::string& command) {
        if (!Send(command + "\r")) return std::nullopt;
        return ReadLine();
    }

  private:
    int fd_ = -1;
    std::string buffer_;
};

class EcusimProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            fs::temp_directory_path() / ("ecusim-e2e-" + std::to_string(::getpid()) + "-" + info->name());
        fs::create_directories(folder);
        link = (folder / "port").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string link;
};

TEST_F(EcusimProgram, AnswersOnThePublishedPortAndCleansUp) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal"}), "");
    ASSERT_TRUE(fs::is_symlink(link));
    {
        CPort port(link);
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(port.Exchange("q"), "VTR CAN INTERFACE V2.70 SN00417");
        ASSERT_TRUE(port.Send("G\r"));
        EXPECT_EQ(port.Exchange("s00530004000010"), "56414e544f522044454d4f2045435520");
        // Two commands in one write, and a command split over two writes.
        ASSERT_TRUE(port.Send("s00560004010042\rs0052000401"));
        ASSERT_TRUE(port.Send("00\rc\r"));
        EXPECT_EQ(port.ReadLine(), "42");
        EXPECT_EQ(port.ReadLine(), "1000kbps");
        const auto rpm = port.Exchange("b0002");
        ASSERT_TRUE(rpm.has_value());
        EXPECT_EQ(rpm->size(), 4u);
    }
    EXPECT_EQ(simulator.Stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(EcusimProgram, ServesAgainAfterTheHostClosesAndReopens) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal"}), "");
    for (int round = 0; round < 3; ++round) {
        CPort port(link);
        ASSERT_TRUE(port.IsOpen());
        EXPECT_EQ(port.Exchange("c"), "1000kbps") << round;
    }
    EXPECT_EQ(simulator.Stop(SIGINT), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(EcusimProgram, ReplacesAStaleLinkButNotAFile) {
    fs::create_symlink("/nonexistent/old-port", link);
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal"}), "");
    EXPECT_NE(fs::read_symlink(link), "/nonexistent/old-port");
    EXPECT_EQ(simulator.Stop(), 0);

    const std::string file = (folder / "file").string();
    { std::ofstream(file) << "keep"; }
    const auto [status, output] = CSimulator::Run(ECUSIM_PROGRAM, {"--link", file, "--no-cal"});
    EXPECT_NE(status, 0);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(EcusimProgram, FaultsFromTheCommandLine) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(
                  ECUSIM_PROGRAM, link,
                  {"--no-cal", "--fault", "drop:1", "--fault", "garble:@3", "--fault", "vanish-after:4"}),
              "");
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Send("G\r"));
    ASSERT_TRUE(port.Send("c\r"));  // the first answer is dropped
    EXPECT_EQ(port.ReadLine(300ms), std::nullopt);
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    const auto garbled = port.Exchange("c");
    ASSERT_TRUE(garbled.has_value());
    EXPECT_EQ(garbled->size(), 7u);
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    // The fifth answer is never sent: the box vanishes, and its link with it.
    ASSERT_TRUE(port.Send("c\r"));
    EXPECT_EQ(port.ReadLine(500ms), std::nullopt);
    const auto deadline = Clock::now() + kGenerous;
    while (fs::exists(fs::symlink_status(link)) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(simulator.Stop(), 0);
}

TEST_F(EcusimProgram, UnpluggedBoxComesBackOnAFreshPortAtTheSameLink) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal", "--fault", "unplug:300ms,@2"}), "");
    const fs::path before = fs::read_symlink(link);
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    ASSERT_TRUE(port.Send("c\r"));  // the box is pulled out instead of answering
    EXPECT_EQ(port.ReadLine(200ms), std::nullopt);
    // Plugged back in: a new device behind the same name, announced as at the start.
    ASSERT_EQ(simulator.NextLine(kGenerous), "ready " + link);
    EXPECT_NE(fs::read_symlink(link), before);
    // The old handle stays dead, as an unplugged device's does.
    EXPECT_FALSE(port.Send("c\r") && port.ReadLine(200ms).has_value());
    CPort fresh(link);
    ASSERT_TRUE(fresh.IsOpen());
    ASSERT_TRUE(fresh.Send("s00530004000010\r"));  // restarted: nothing relayed before "G"
    EXPECT_EQ(fresh.ReadLine(300ms), std::nullopt);
    ASSERT_TRUE(fresh.Send("G\r"));
    EXPECT_EQ(fresh.Exchange("s00530004000010"), "56414e544f522044454d4f2045435520");
    EXPECT_EQ(simulator.Stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(EcusimProgram, AnswersNoSoonerThanTheLineAllows) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal", "--baud", "9600"}), "");
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Send("G\r"));
    const auto start = Clock::now();
    const auto answer = port.Exchange("s00530004000050");
    const auto elapsed = Clock::now() - start;
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->size(), 160u);
    // 15 command bytes in, 161 answer bytes out, ten bit times each at 9600: at least 183 ms.
    EXPECT_GE(elapsed, 183ms);
    EXPECT_EQ(simulator.Stop(), 0);
}

TEST_F(EcusimProgram, HandsOverNoAnswerByteBeforeItHasCrossedTheLine) {
    // Output leaves in slices; however they fall, the host may never hold a byte sooner than a real
    // line at 9600 bit/s could have carried the command and the answer up to that byte.
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal", "--baud", "9600"}), "");
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Send("G\r"));
    const std::string command = "s00530004000050\r";
    const auto byteTime = std::chrono::nanoseconds(1000000000LL * 10 / 9600);
    const auto start = Clock::now();
    ASSERT_TRUE(port.Send(command));
    std::size_t received = 0;
    while (received < 161) {
        const std::size_t got = port.ReadSome(kGenerous);
        ASSERT_GT(got, 0u);
        received += got;
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, byteTime * static_cast<long>(command.size() + received)) << received << " bytes";
    }
    EXPECT_EQ(received, 161u);
    EXPECT_EQ(simulator.Stop(), 0);
}

TEST_F(EcusimProgram, LateAnswersComeNoSoonerThanAsked) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal", "--fault", "late:300ms,@2"}), "");
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    const auto start = Clock::now();
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_EQ(simulator.Stop(), 0);
}

TEST_F(EcusimProgram, GarbageFromTheHostDoesNotHurt) {
    CSimulator simulator;
    ASSERT_EQ(simulator.Start(ECUSIM_PROGRAM, link, {"--no-cal", "--baud", "1000000"}), "");
    CPort port(link);
    ASSERT_TRUE(port.IsOpen());
    std::string garbage;
    std::uint32_t state = 12345;
    for (int i = 0; i < 50000; ++i) {
        state = state * 1103515245u + 12345u;
        const char byte = static_cast<char>(state >> 24);
        garbage.push_back(byte == 0x13 ? 'x' : byte);  // no XOFF: the answer below must not be held
    }
    ASSERT_TRUE(port.Send(garbage));
    // Whatever the garbage made the box say, after a parser reset it answers plainly.
    ASSERT_TRUE(port.Send(std::string("\x11\x18\r", 3)));
    std::this_thread::sleep_for(300ms);
    while (port.ReadLine(50ms)) {
    }
    EXPECT_EQ(port.Exchange("c"), "1000kbps");
    EXPECT_EQ(simulator.Stop(), 0);
}

TEST_F(EcusimProgram, HelpAndBadOptions) {
    const auto [helpStatus, help] = CSimulator::Run(ECUSIM_PROGRAM, {"--help"});
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("--fault"), std::string::npos);
    const auto [badStatus, bad] = CSimulator::Run(ECUSIM_PROGRAM, {"--link", link, "--fault", "explode"});
    EXPECT_EQ(badStatus, 2);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
