// The box's log files copied through the shared library from the simulator program over a real
// pseudo-terminal, where the terminal's own flow control would take bytes out of the data.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EcusimProcess.h"
#include "ecutalk/ecutalk.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every byte value, the flow-control and reset bytes among them, over several chunks.
std::string EveryByteValue() {
    std::string bytes;
    for (int round = 0; round < 37; ++round)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>((b + round) & 0xFF));
    return bytes;
}

class LogDownloadEndToEnd : public ::testing::Test {
  protected:
    // One settings file names dir/link as the port. The other names dir/data, the folder the
    // download-all call writes into. dir/box holds the files the simulator serves.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ecutalk-logs-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Morvane Ltd");
        fs::create_directories(dir / "box");
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        // Each temporary stream is flushed and closed at the end of its statement, before the
        // library loads and reads it.
        std::ofstream(dir / "Morvane Ltd" / "Vantor2.conf")
            << "[General]\nCOMPort=" << (dir / "link").string() << "\n";
        std::ofstream(dir / "Morvane Ltd" / "Kestomir.conf")
            << "[Directories]\nData=" << (dir / "data").string() << "\n";
        library = ::dlopen(ECUTALK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (library != nullptr) {
            if (auto stop = reinterpret_cast<bool (*)()>(::dlsym(library, "Stop"))) stop();
            ::dlclose(library);
        }
        fs::remove_all(dir);
    }
    void StartSimulator(std::vector<std::string> options = {}) {
        // The fixed options go first, so a test's own fault options follow them.
        options.insert(options.begin(), {"--no-cal", "--log-files", (dir / "box").string()});
        ASSERT_EQ(sim.Start(ECUSIM_PROGRAM, (dir / "link").string(), options), "");
    }
    template <typename Fn>
    Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(::dlsym(library, name));
    }

    fs::path dir;
    void* library = nullptr;
    testsupport::CEcusimProcess sim;
};

TEST_F(LogDownloadEndToEnd, EveryByteValueArrivesByteForByte) {
    const std::string bytes = EveryByteValue();
    WriteFile(dir / "box" / "bytes.dtd", bytes);
    WriteFile(dir / "box" / "LOG0001.dtt", std::string(700, '\x11'));
    StartSimulator();
    auto downloadAll = Bind<bool (*)()>("DownloadAllLogFilesOverSerial");
    ASSERT_NE(downloadAll, nullptr);

    // The library is given no window, so it answers no question, as the comment below notes.
    ASSERT_TRUE(downloadAll());

    EXPECT_EQ(ReadFile(dir / "data" / "bytes.dtd"), bytes);
    EXPECT_EQ(ReadFile(dir / "data" / "LOG0001.dtt"), std::string(700, '\x11'));
    // Without windows nobody answers the question, so nothing is deleted from the box.
    EXPECT_TRUE(fs::exists(dir / "box" / "bytes.dtd"));
}

TEST_F(LogDownloadEndToEnd, OneFileByItsNameAndDeletingThemAll) {
    // The first 5000 bytes of the pattern.
    const std::string bytes = EveryByteValue().substr(0, 5000);
    WriteFile(dir / "box" / "one.dtd", bytes);
    StartSimulator();
    auto downloadOne =
        Bind<bool (*)(const char*, uint32_t, const char*, void*, uint32_t, uint32_t, uint32_t)>(
            "DownloadLogFileOverSerial");
    auto deleteAll = Bind<bool (*)()>("DeleteAllLogFilesOverSerial");
    ASSERT_TRUE(downloadOne && deleteAll);
    fs::create_directories(dir / "elsewhere");

    // The file is written into the folder passed here, not into the data folder from the settings.
    ASSERT_TRUE(downloadOne("one.dtd", 5000, (dir / "elsewhere").c_str(), nullptr, 5000, 0, 0));
    EXPECT_EQ(ReadFile(dir / "elsewhere" / "one.dtd"), bytes);
    // A name that leaves the folder is refused before anything is asked of the box.
    EXPECT_FALSE(downloadOne("../one.dtd", 5000, (dir / "elsewhere").c_str(), nullptr, 5000, 0, 0));

    // Deleting everything empties the box's folder.
    ASSERT_TRUE(deleteAll());
    EXPECT_TRUE(fs::is_empty(dir / "box"));
}

TEST_F(LogDownloadEndToEnd, ACutChunkFailsTheDownloadAndKeepsTheFilesOnTheBox) {
    WriteFile(dir / "box" / "a.dtd", EveryByteValue());
    // The second chunk the box sends is cut short.
    StartSimulator({"--fault", "cut-chunk:@2"});
    auto downloadAll = Bind<bool (*)()>("DownloadAllLogFilesOverSerial");
    EXPECT_FALSE(downloadAll());
    EXPECT_FALSE(fs::exists(dir / "data" / "a.dtd"));
    // The data folder exists but holds no partial file from the failed download.
    EXPECT_TRUE(fs::is_empty(dir / "data"));
    EXPECT_TRUE(fs::exists(dir / "box" / "a.dtd"));
    // Again without the fault (the box counts on): the download resumes and completes.
    EXPECT_TRUE(downloadAll());
    EXPECT_EQ(ReadFile(dir / "data" / "a.dtd"), EveryByteValue());
}

}  // namespace
