/*
 * Checks the desktop entry and MIME package that CFileAssociation writes into a data home: their
 * text, that unchanged files are left alone while a moved program or an edited file is rewritten,
 * how program paths are quoted in the Exec line, which inputs are refused, how the data home
 * follows XDG_DATA_HOME, and that the packaged copies match what the program writes. Each fixture
 * test writes into its own temporary folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestFolders.h"
#include "vantor/app/FileAssociation.h"

namespace vantor::app {
namespace {

using testing::CTempFolder;

// Reads the whole file in binary mode so text is compared byte for byte; a file that cannot be
// opened gives empty text.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class FileAssociationTest : public ::testing::Test {
  protected:
    // Where Write is expected to put each file under the data home passed as DataHome().
    std::filesystem::path Desktop() const { return temp / "data/applications/vantor.desktop"; }
    std::filesystem::path Mime() const { return temp / "data/mime/packages/vantor-cal.xml"; }
    std::filesystem::path DataHome() const { return temp / "data"; }
    CTempFolder temp;
};

TEST_F(FileAssociationTest, WritesDesktopEntryAndMimeTypeIntoTheDataHome) {
    const auto r = CFileAssociation::Write(DataHome(), "/opt/vantor/bin/vantor", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.desktopWritten);
    EXPECT_TRUE(r.mimeWritten);

    const std::string desktop = ReadText(Desktop());
    // rfind from position 0 can only match at the start, so the header must be the very first
    // line.
    EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char* line :
         {"\nType=Application\n", "\nName=Vantor\n", "\nMimeType=application/x-vantor-cal;\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    EXPECT_NE(desktop.find("\nExec=\"/opt/vantor/bin/vantor\" %f\n"), std::string::npos) << desktop;

    const std::string mime = ReadText(Mime());
    EXPECT_NE(mime.find("<mime-type type=\"application/x-vantor-cal\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.cal\"/>"), std::string::npos);
}

TEST_F(FileAssociationTest, UnchangedAssociationIsNotRewritten) {
    ASSERT_TRUE(CFileAssociation::Write(DataHome(), "/opt/vantor", false).ok);
    const auto before = std::filesystem::last_write_time(Desktop());
    // The pause makes a rewrite show as a later modification time than the one saved above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto again = CFileAssociation::Write(DataHome(), "/opt/vantor", false);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.desktopWritten);
    EXPECT_FALSE(again.mimeWritten);
    EXPECT_EQ(std::filesystem::last_write_time(Desktop()), before);
}

TEST_F(FileAssociationTest, MovedProgramOrEditedFileIsWrittenAgain) {
    ASSERT_TRUE(CFileAssociation::Write(DataHome(), "/opt/vantor", false).ok);
    const auto moved = CFileAssociation::Write(DataHome(), "/usr/local/bin/vantor", false);
    EXPECT_TRUE(moved.desktopWritten);
    // Only the desktop entry names the program, so moving it leaves the MIME package as it was.
    EXPECT_FALSE(moved.mimeWritten);
    EXPECT_NE(ReadText(Desktop()).find("Exec=\"/usr/local/bin/vantor\" %f"), std::string::npos);

    // Overwriting the package stands for a hand-edited file; Write must restore the exact expected
    // text.
    testing::WriteText(Mime(), "<mime-info/>");
    const auto repaired = CFileAssociation::Write(DataHome(), "/usr/local/bin/vantor", false);
    EXPECT_TRUE(repaired.mimeWritten);
    EXPECT_EQ(ReadText(Mime()), CFileAssociation::MimePackageText());
}

struct SExecCase {
    std::string path;
    std::string exec;
};

std::string ExecCaseName(const ::testing::TestParamInfo<SExecCase>& info) {
    // One name per case, in the order of the Values list below; info.index picks it, so both lists
    // must keep the same length and order.
    static const char* const names[] = {"Blank", "Dollar", "Quote", "Backslash", "Percent"};
    return names[info.index];
}

class DesktopExecTest : public ::testing::TestWithParam<SExecCase> {};

TEST_P(DesktopExecTest, ProgramPathIsQuotedAndEscaped) {
    const std::string text = CFileAssociation::DesktopEntryText(GetParam().path);
    EXPECT_NE(text.find("\nExec=" + GetParam().exec + " %f\n"), std::string::npos) << text;
}

// Traced: a blank needs only the surrounding quotes; a dollar sign, quote or backslash gets a
// backslash escape and every backslash is then doubled once more, so $ is written as \\$, " as \\"
// and one backslash as four; % is doubled to %%.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecTest,
    ::testing::Values(SExecCase{"/home/me/My Tools/vantor", "\"/home/me/My Tools/vantor\""},
                      SExecCase{"/opt/a$b/vantor", "\"/opt/a\\\\$b/vantor\""},
                      SExecCase{"/opt/q\"uote/vantor", "\"/opt/q\\\\\"uote/vantor\""},
                      SExecCase{"/opt/back\\slash/vantor", "\"/opt/back\\\\\\\\slash/vantor\""},
                      SExecCase{"/opt/100%/vantor", "\"/opt/100%%/vantor\""}),
    ExecCaseName);

TEST_F(FileAssociationTest, PathThatCannotBeWrittenIsRefusedAndNothingIsWritten) {
    // A line feed cannot sit in the one-line Exec key, so Write must fail and leave no entry
    // behind; a relative data home is refused below as well.
    const auto r = CFileAssociation::Write(DataHome(), "/opt/line\nbreak/vantor", false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(std::filesystem::exists(Desktop()));
    EXPECT_FALSE(CFileAssociation::Write("relative/data", "/opt/vantor", false).ok);
}

TEST_F(FileAssociationTest, DataHomeFollowsXdgDataHomeWhenAbsolute) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldData ? oldData : "";
    // The old value is saved above and restored at the end so later tests see the environment they
    // started with.
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    EXPECT_EQ(CFileAssociation::DataHome(), DataHome());
    // A relative value is ignored and the data home falls back to $HOME/.local/share.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(CFileAssociation::DataHome(), std::filesystem::path(home ? home : "") / ".local/share");
    if (oldData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(FileAssociationTest, DatabaseToolsAreOptional) {
    // Whether or not update-mime-database is installed, writing succeeds.
    const auto r = CFileAssociation::Write(DataHome(), "/opt/vantor", true);
    // With the last argument true, a missing tool must still leave ok set and the package on disk.
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(std::filesystem::exists(Mime()));
}

// `cmake --install` puts the desktop entry and the MIME type from packaging/; they must say what
// the program writes for itself at start, or an installed copy would rewrite them at once.
TEST(FileAssociationPackaging, InstalledFilesMatchWhatTheProgramWrites) {
    EXPECT_EQ(ReadText(std::filesystem::path(VANTOR_PACKAGING_DIR) / "vantor-cal.xml"),
              CFileAssociation::MimePackageText());
    std::string desktop = ReadText(std::filesystem::path(VANTOR_PACKAGING_DIR) / "vantor.desktop.in");
    const std::string placeholder = "@VANTOR_INSTALLED_PROGRAM@";
    const std::size_t at = desktop.find(placeholder);
    // Asserting first matters: replace at npos would throw std::out_of_range instead of failing
    // the check.
    ASSERT_NE(at, std::string::npos);
    desktop.replace(at, placeholder.size(), "/opt/suite/bin/vantor");
    EXPECT_EQ(desktop, CFileAssociation::DesktopEntryText("/opt/suite/bin/vantor"));
}

}  // namespace
}  // namespace vantor::app
