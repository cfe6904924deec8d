#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/AtomicFile.h"
#include "common/SafeFile.h"

using namespace common;
namespace fs = std::filesystem;

TEST(SafeFile, ReplacesContentsAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    fs::path p = fs::path(dir.path().toStdString()) / "image.cal";
    ASSERT_TRUE(WriteFileAtomically(p, std::string_view("old contents")));
    ASSERT_TRUE(WriteFileAtomically(p, std::string_view("new")));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(p, back, 1024));
    EXPECT_EQ(std::string(back.begin(), back.end()), "new");
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(p.parent_path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(SafeFile, FailureKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    fs::path missingFolder = fs::path(dir.path().toStdString()) / "no" / "such" / "x.cal";
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(missingFolder, std::string_view("x"), &error));
    EXPECT_NE(error.find("x.cal"), std::string::npos);
}

TEST(SafeFile, ReadRefusesFilesAboveTheLimit) {
    QTemporaryDir dir;
    fs::path p = fs::path(dir.path().toStdString()) / "big.bin";
    ASSERT_TRUE(WriteFileAtomically(p, std::string(100, 'a')));
    std::vector<std::uint8_t> back;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(p, back, 99, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ReadWholeFile(p, back, 100));
    EXPECT_EQ(back.size(), 100u);
}

namespace {

std::string ReadText(const fs::path& p) {
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(ReadWholeFile(p, back, 1 << 20)) << p;
    return std::string(back.begin(), back.end());
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class CUmaskGuard {
  public:
    explicit CUmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~CUmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

}  // namespace

// A file reached through a chain of links (one relative, one absolute, across folders) is written where the
// chain ends; every link stays a link.
TEST(SafeFile, WritesTheTargetOfAChainOfLinks) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "store");
    fs::create_directories(root / "view");
    ASSERT_TRUE(WriteFileAtomically(root / "store" / "image.cal", std::string_view("old")));
    fs::create_symlink("../store/image.cal", root / "view" / "middle.cal");
    fs::create_symlink(root / "view" / "middle.cal", root / "first.cal");

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(root / "first.cal", std::string_view("new"), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "first.cal"));
    EXPECT_TRUE(fs::is_symlink(root / "view" / "middle.cal"));
    EXPECT_EQ(fs::read_symlink(root / "view" / "middle.cal"), fs::path("../store/image.cal"));
    EXPECT_EQ(ReadText(root / "store" / "image.cal"), "new");
    EXPECT_EQ(Names(root / "store"), std::vector<std::string>{"image.cal"});
    EXPECT_EQ(Names(root / "view"), std::vector<std::string>{"middle.cal"});

    // A link whose target does not exist yet creates the target.
    fs::create_symlink("store/later.cal", root / "later.cal");
    ASSERT_TRUE(WriteFileAtomically(root / "later.cal", std::string_view("born"), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "later.cal"));
    EXPECT_EQ(ReadText(root / "store" / "later.cal"), "born");

    // A loop of links is refused with a message.
    fs::create_symlink("loop-b", root / "loop-a");
    fs::create_symlink("loop-a", root / "loop-b");
    EXPECT_FALSE(WriteFileAtomically(root / "loop-a", std::string_view("x"), &error));
    EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(root / "loop-a"));
}

TEST(SafeFile, KeepsTheModeOfTheFileItReplaces) {
    QTemporaryDir dir;
    const fs::path p = fs::path(dir.path().toStdString()) / "shared.cal";
    ASSERT_TRUE(WriteFileAtomically(p, std::string_view("old")));
    for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0664}}) {
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(p, std::string_view("new")));
        EXPECT_EQ(ModeOf(p), mode);
    }
}

// New files get the usual mode for the process's umask, and the umask is never changed to find it.
TEST(SafeFile, NewFilesFollowTheUmask) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    for (mode_t mask : {mode_t{027}, mode_t{002}, mode_t{077}}) {
        CUmaskGuard guard(mask);
        const fs::path p = folder / ("new-" + std::to_string(mask) + ".cal");
        ASSERT_TRUE(WriteFileAtomically(p, std::string_view("x")));
        EXPECT_EQ(ModeOf(p), 0666 & ~mask) << mask;
        EXPECT_EQ(::umask(mask), mask);
    }
}

// A write that fails half-way (here: the file size limit) leaves the old file whole and no temporary file.
TEST(SafeFile, AFailedWriteLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path p = folder / "image.cal";
    const std::string old(3000, 'o');
    ASSERT_TRUE(WriteFileAtomically(p, std::string_view(old)));
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { 4096, 4096 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = WriteFileAtomically(p, std::string(10000, 'n'), &error);
        ::_exit(ok ? 0 : error.find("image.cal") != std::string::npos ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "0: the write did not fail, 4: the message does not name the file";
    EXPECT_EQ(ReadText(p), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"image.cal"});
}

// A FIFO, a folder or a device is never replaced by a plain file, and opening a FIFO never blocks.
TEST(SafeFile, RefusesToReplaceWhatIsNotARegularFile) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "pipe", folder / "to-pipe");
    for (const char* name : {"pipe", "sub", "to-pipe"}) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(folder / name, std::string_view("x"), &error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"pipe", "sub", "to-pipe"}));
}

// The streaming form: nothing reaches the target before Commit, and a writer given up leaves nothing behind.
TEST(SafeFile, StreamedWritesReplaceTheFileOnlyOnCommit) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path p = folder / "run.dtd";
    ASSERT_TRUE(WriteFileAtomically(p, std::string_view("old")));
    {
        CAtomicFile file;
        std::string error;
        ASSERT_TRUE(file.Open(p, &error)) << error;
        ASSERT_TRUE(file.Write("abandoned", 9));
        EXPECT_EQ(ReadText(p), "old");
    }
    EXPECT_EQ(ReadText(p), "old");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"run.dtd"});
    CAtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(p, &error)) << error;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(file.Write("0123456789", 10));
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(ReadText(p), [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "0123456789";
        return s;
    }());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"run.dtd"});
    EXPECT_FALSE(file.Commit(&error));  // once only
}

// Reading a FIFO, a folder or a device as a file gives an error at once, never a wait for a writer or an
// endless read.
TEST(SafeFile, ReadRefusesWhatIsNotARegularFile) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    // A writer keeps the FIFO open, so a reader that does not check would take it for an empty file.
    const int writer = ::open((folder / "pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    for (const fs::path& p : {folder / "pipe", folder, fs::path("/dev/zero")}) {
        std::vector<std::uint8_t> back{1, 2, 3};
        std::string error;
        EXPECT_FALSE(ReadWholeFile(p, back, 1 << 20, &error)) << p;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    ::close(writer);
}
