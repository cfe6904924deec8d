// The shared library as the calibration program uses it: loaded by file name, bound by name,
// talking to the simulator program on a real pseudo-terminal.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "EcusimProcess.h"
#include "ecutalk/ecutalk.h"

namespace {

// Reads the stream through a 512-byte buffer, strips trailing CR and LF, and drops empty lines. A
// line longer than 511 characters comes back as several pieces.
std::vector<std::string> ReadLines(FILE* in) {
    std::vector<std::string> lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, in) != nullptr) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

TEST(Library, ExportsExactlyTheCheckedInNames) {
    // nm prints one defined dynamic symbol per line, with the name after the last space, so
    // "0000000000001234 T GetByte" yields "GetByte". A line with no space is kept whole.
    FILE* nm = ::popen("nm -D --defined-only '" ECUTALK_LIBRARY_PATH "'", "r");
    ASSERT_NE(nm, nullptr);
    std::vector<std::string> names;
    for (const std::string& line : ReadLines(nm)) {
        const auto space = line.rfind(' ');
        names.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    // pclose gives nm's exit status. A non-zero status means the list above may be incomplete, so
    // the comparison would mean nothing.
    ASSERT_EQ(::pclose(nm), 0);
    // Both lists are sorted so only their contents count, not their order. A duplicate on either
    // side still makes them differ.
    std::sort(names.begin(), names.end());

    FILE* list = std::fopen(ECUTALK_EXPORTS_LIST, "r");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> expected = ReadLines(list);
    std::fclose(list);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Casts the dlsym result to the pointer type the caller names. A missing name gives null, which
// the tests check before calling. The cast does not check the type, so it must match the library's
// own signature.
template <typename Fn>
Fn Bind(void* library, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(library, name));
}

// Collects each count the library passes to the progress callback. Tests clear it right before the
// call they measure.
std::vector<unsigned int> g_progress;
void Progress(unsigned int count) { g_progress.push_back(count); }

class LibraryEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("ecutalk-e2e-" + std::to_string(::getpid()));
        // remove_all first discards leftovers from an earlier run that had the same process id.
        // The settings file then names dir/link as the port, the same path the simulator is
        // started on.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Morvane Ltd");
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        std::ofstream conf(dir / "Morvane Ltd" / "Vantor2.conf");
        conf << "[General]\nCOMPort=" << (dir / "link").string() << "\n";
        conf.close();
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not at
        // the first call. RTLD_NODELETE keeps the library mapped after dlclose.
        library = ::dlopen(ECUTALK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (library != nullptr) {
            // Ends any session the test left open before the library is closed.
            if (auto stop = Bind<bool (*)()>(library, "Stop")) stop();
            ::dlclose(library);
        }
        std::filesystem::remove_all(dir);
    }
    // Starts the simulator on the link the settings name.
    void StartSimulator(const std::vector<std::string>& options) {
        // Start returns an empty string on success, or otherwise a message that the assertion
        // prints.
        ASSERT_EQ(sim.Start(ECUSIM_PROGRAM, (dir / "link").string(), options), "");
    }

    std::filesystem::path dir;
    void* library = nullptr;
    testsupport::CEcusimProcess sim;
};

TEST_F(LibraryEndToEnd, SessionAndMemoryOperationsThroughTheBoundNames) {
    StartSimulator({"--no-cal"});

    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto getByte = Bind<uint8_t (*)(uint32_t)>(library, "GetByte");
    auto getWord = Bind<uint16_t (*)(uint32_t)>(library, "GetWord");
    auto setDWord = Bind<bool (*)(uint32_t, uint32_t)>(library, "SetDWord");
    auto getDWord = Bind<uint32_t (*)(uint32_t)>(library, "GetDWord");
    auto getBlock = Bind<bool (*)(uint32_t, uint8_t*, uint32_t, EcutalkProgressFn)>(library, "GetBlock");
    auto setBlock =
        Bind<bool (*)(uint32_t, const uint8_t*, uint32_t, EcutalkProgressFn)>(library, "SetBlock");
    auto getCanBaud = Bind<bool (*)(char*)>(library, "GetCANBaud");
    auto getStaticTable = Bind<uint32_t (*)(uint16_t)>(library, "GetStaticTable");
    auto chrToIntFn = Bind<int (*)(char)>(library, "chrToInt");
    ASSERT_TRUE(start && getByte && getWord && setDWord && getDWord && getBlock && setBlock && getCanBaud &&
                getStaticTable && chrToIntFn);
    // Only its presence is checked here. The log download tests call it.
    EXPECT_NE(::dlsym(library, "DownloadAllLogFilesOverSerial"), nullptr);

    ASSERT_TRUE(start(0));
    // The blank image holds the example title at the start of the RAM calibration.
    std::vector<uint8_t> title(32);
    ASSERT_TRUE(getBlock(0x40000, title.data(), 32, nullptr));
    EXPECT_EQ(std::string(title.begin(), title.begin() + 6), "VANTOR");

    std::vector<uint8_t> data(300);
    // data[i] is 3+i cut to a byte, so the 300 bytes wrap: data[253] is 0 and data[254] is 1.
    std::iota(data.begin(), data.end(), uint8_t{3});
    ASSERT_TRUE(setBlock(0x41000, data.data(), 300, nullptr));
    std::vector<uint8_t> back(300);
    g_progress.clear();
    ASSERT_TRUE(getBlock(0x41000, back.data(), 300, &Progress));
    EXPECT_EQ(back, data);
    // One progress call per byte read, so there are 300 calls for 300 bytes.
    EXPECT_EQ(g_progress.size(), 300u);
    // data[1] is 4. The word at 0x41000 is 0x0304, with data[0] as the high byte, which shows the
    // word is read with its first byte high.
    EXPECT_EQ(getByte(0x41001), 4);
    EXPECT_EQ(getWord(0x41000), 0x0304);

    ASSERT_TRUE(setDWord(0x42000, 0xCAFEF00D));
    EXPECT_EQ(getDWord(0x42000), 0xCAFEF00Du);

    // The buffer has no room for a terminator, so the answer is compared as exactly six
    // characters.
    char rate[6] = {};
    ASSERT_TRUE(getCanBaud(rate));
    EXPECT_EQ(std::string(rate, 6), "1000kb");
    // chrToInt gives a hex digit's value and 99 for anything else.
    EXPECT_EQ(chrToIntFn('F'), 15);
    EXPECT_EQ(chrToIntFn('x'), 99);
}

TEST_F(LibraryEndToEnd, BoxThatGoesAwayFailsReadsWithoutHanging) {
    StartSimulator({"--no-cal"});
    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto getBlock = Bind<bool (*)(uint32_t, uint8_t*, uint32_t, EcutalkProgressFn)>(library, "GetBlock");
    auto getWord = Bind<uint16_t (*)(uint32_t)>(library, "GetWord");
    ASSERT_TRUE(start(1));
    // The simulator is gone after the session started, so every later read has no box to answer
    // it.
    sim.Stop();
    std::vector<uint8_t> block(200);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(getBlock(0x40000, block.data(), 200, nullptr));
    EXPECT_EQ(getWord(0x40000), 0);
    // Both failed reads together must finish well inside 8 seconds, so neither may wait without
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
}

TEST_F(LibraryEndToEnd, StalledBoxFailsWithinTheAnswerWindow) {
    // The third answer stalls. Start uses the first two, so the stall hits the getWord below,
    // which must give up within 2 seconds.
    StartSimulator({"--no-cal", "--fault", "stall:@3"});
    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto getWord = Bind<uint16_t (*)(uint32_t)>(library, "GetWord");
    ASSERT_TRUE(start(0));  // answers 1 and 2: identity and connection test
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(getWord(0x40000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
}

// What the calibration program binds to learn that a read failed: a lost ECU must take it
// offline, not show zeros as live values.
TEST_F(LibraryEndToEnd, FailedReadsAreReportedThroughGetErrorUntilCleared) {
    // Answers: 1 identity, 2 a read, 3 dropped, 4 a read, 5 and 6 two block chunks, then gone.
    StartSimulator({"--no-cal", "--fault", "drop:@3", "--fault", "vanish-after:6"});
    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto getByte = Bind<uint8_t (*)(uint32_t)>(library, "GetByte");
    auto getBlock = Bind<bool (*)(uint32_t, uint8_t*, uint32_t, EcutalkProgressFn)>(library, "GetBlock");
    auto setError = Bind<void (*)(int32_t)>(library, "SetError");
    auto getError = Bind<int32_t (*)()>(library, "GetError");
    ASSERT_TRUE(start && getByte && getBlock && setError && getError);
    constexpr int32_t kNoError = 0;
    constexpr int32_t kFailedRead = 2;

    ASSERT_TRUE(start(1));
    EXPECT_EQ(getByte(0x40000), 'V');
    EXPECT_EQ(getError(), kNoError);
    // This read meets the dropped third answer: it returns 0, and GetError reports the failure.
    EXPECT_EQ(getByte(0x40000), 0);
    EXPECT_EQ(getError(), kFailedRead);
    EXPECT_EQ(getError(), kFailedRead);  // reading it leaves it
    setError(kNoError);
    EXPECT_EQ(getError(), kNoError);

    // SetError stores any value. The next operation overwrites it with its own outcome.
    setError(7);
    EXPECT_EQ(getError(), 7);
    EXPECT_EQ(getByte(0x40000), 'V');  // each operation leaves its own outcome
    EXPECT_EQ(getError(), kNoError);

    std::vector<uint8_t> block(240);
    // The box vanishes after answer 6, so the block read cannot get all the answers it needs and
    // fails.
    EXPECT_FALSE(getBlock(0x40000, block.data(), 240, nullptr));
    EXPECT_EQ(getError(), kFailedRead);
    setError(kNoError);
    EXPECT_EQ(getError(), kNoError);
}

// The box is pulled out and plugged back in (a new device at the same name): the reads fail while
// it is out, and the link comes back by itself, with no new session.
TEST_F(LibraryEndToEnd, LinkRecoversByItselfWhenTheBoxIsPluggedBackIn) {
    // The third answer is replaced by the box being pulled for 300 ms. Start uses the first answer
    // and the first getWord the second.
    StartSimulator({"--no-cal", "--fault", "unplug:300ms,@3"});
    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto getWord = Bind<uint16_t (*)(uint32_t)>(library, "GetWord");
    auto getError = Bind<int32_t (*)()>(library, "GetError");
    ASSERT_TRUE(start && getWord && getError);
    ASSERT_TRUE(start(1));
    // 0x5641 is "VA", the first two bytes of the title at 0x40000, with the first byte high.
    EXPECT_EQ(getWord(0x40000), 0x5641);
    EXPECT_EQ(getWord(0x40000), 0);  // pulled out instead of answering
    EXPECT_EQ(getError(), 2);

    // Retries for up to 10 seconds until a non-zero word comes back. The number of attempts is
    // printed if it never does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    uint16_t value = 0;
    int attempts = 0;
    while (value == 0 && std::chrono::steady_clock::now() < deadline) {
        value = getWord(0x40000);
        ++attempts;
    }
    EXPECT_EQ(value, 0x5641) << "after " << attempts << " reads";
    EXPECT_EQ(getError(), 0);
}

// Programming a calibration through the bound names into the simulator program: the ignition is
// switched by signal, the flash afterwards holds the file, the ECU reboots into it and a new
// session reads the calibration back from its RAM.
TEST_F(LibraryEndToEnd, ProgrammingACalibrationIntoTheSimulatedEcu) {
    {
        // Appended after SetUp's COMPort line, so it falls in the same [General] section.
        std::ofstream conf(dir / "Morvane Ltd" / "Vantor2.conf", std::ios::app);
        conf << "bFASTCOMMS=1\n";
    }
    StartSimulator({"--no-cal"});
    auto start = Bind<bool (*)(uint8_t)>(library, "Start");
    auto stop = Bind<bool (*)()>(library, "Stop");
    auto progBlock =
        Bind<bool (*)(uint32_t, const uint8_t*, uint32_t, EcutalkProgressFn)>(library, "ProgBlock");
    auto getBlock = Bind<bool (*)(uint32_t, uint8_t*, uint32_t, EcutalkProgressFn)>(library, "GetBlock");
    ASSERT_TRUE(start && stop && progBlock && getBlock);

    std::vector<uint8_t> calibration(16384);
    // Each byte is i*31+7 cut to a byte: byte 0 is 7, byte 1 is 38 and byte 9 is 30. Since 31 is
    // odd, the pattern repeats only every 256 bytes.
    for (std::size_t i = 0; i < calibration.size(); ++i) calibration[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_TRUE(start(1));
    ::kill(sim.Pid(), SIGUSR1);
    ::kill(sim.Pid(), SIGUSR2);
    // Cleared after the signals switch the ignition, so only ProgBlock's calls are counted.
    g_progress.clear();
    ASSERT_TRUE(progBlock(0x30000, calibration.data(), 16384, &Progress));
    // 16384 bytes give 2048 progress calls, one per 8 bytes, and the last count is 2047.
    ASSERT_EQ(g_progress.size(), 2048u);
    EXPECT_EQ(g_progress.back(), 2047u);

    // A new session follows the reboot. Both the flash at 0x30000 and the RAM at 0x40000 must then
    // hold the programmed file.
    ASSERT_TRUE(stop());
    ASSERT_TRUE(start(0));
    std::vector<uint8_t> flash(16384), ram(16384);
    ASSERT_TRUE(getBlock(0x30000, flash.data(), 16384, nullptr));
    EXPECT_EQ(flash, calibration);
    ASSERT_TRUE(getBlock(0x40000, ram.data(), 16384, nullptr));
    EXPECT_EQ(ram, calibration);
}

}  // namespace
