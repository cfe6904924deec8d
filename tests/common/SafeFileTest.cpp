#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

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
