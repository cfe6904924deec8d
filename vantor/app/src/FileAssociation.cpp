/*
 * Registers the program as the handler for .cal files in the user's XDG data folder: a
 * shared-mime-info package defines the type, and a desktop entry names the program for it. Write
 * builds both texts and writes each one only when the file's contents differ. Afterwards it can
 * run the database tool for each folder it changed. A failure stores an error text in the result
 * and stops the remaining steps.
 */
#include "vantor/app/FileAssociation.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <vector>

#include "common/SafeFile.h"

namespace vantor::app {

namespace {

// Desktop entry Exec argument: quoted, with '"', '`', '$' and '\\' escaped by a backslash, then the
// string-value escape applied to every backslash, and '%' doubled (field codes).
std::string QuoteExecArgument(const std::string& arg) {
    // Example: the argument a"b becomes a\"b in this pass; the second pass doubles that backslash,
    // giving "a\\"b".
    std::string quoted;
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    std::string out = "\"";
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Same contents already there: nothing to do.
bool SameContents(const std::filesystem::path& path, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read counts as different, so it gets written.
    if (!common::ReadWholeFile(path, bytes, text.size() + 1)) return false;
    return std::string(bytes.begin(), bytes.end()) == text;
}

// written reports whether this call changed the file, so Write knows which database tool to run;
// on failure error holds the reason.
bool WriteIfDifferent(const std::filesystem::path& path, const std::string& text, bool& written,
                      std::string& error) {
    written = false;
    if (SameContents(path, text)) return true;
    std::error_code ec;
    // create_directories sets no error when the folder already exists.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "Cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    if (!common::WriteFileAtomically(path, std::string_view(text), &error)) return false;
    written = true;
    return true;
}

void RunTool(const char* name, const std::filesystem::path& folder) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // A tool that is not found on the search path is skipped silently.
    if (program.isEmpty()) return;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, {QString::fromStdString(folder.string())});
    // The tool gets 2 s to start and 10 s to finish; its exit status and output are not looked at.
    if (tool.waitForStarted(2000)) tool.waitForFinished(10000);
}

}  // namespace

std::filesystem::path CFileAssociation::DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; otherwise the XDG default $HOME/.local/share is used.
    // With HOME unset the result is the relative path .local/share, which Write rejects.
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".local" / "share";
}

std::string CFileAssociation::DesktopEntryText(const std::string& exePath) {
    // A line break would end the Exec line early and let the path add keys of its own. Such paths
    // give an empty text, which Write reports as an error.
    if (exePath.empty() || exePath.find_first_of("\r\n") != std::string::npos) return {};
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=Vantor\n";
    text += "GenericName=ECU Calibration\n";
    text += "Comment=Edit engine control unit calibrations\n";
    // %f is the field code through which the desktop passes one file; '%' characters in the path
    // itself are doubled, so they are not read as codes.
    text += "Exec=" + QuoteExecArgument(exePath) + " %f\n";
    text += "Terminal=false\n";
    text += "NoDisplay=false\n";
    text += "Categories=Development;Engineering;\n";
    text += std::string("MimeType=") + kCalMimeType + ";\n";
    return text;
}

std::string CFileAssociation::MimePackageText() {
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += std::string("  <mime-type type=\"") + kCalMimeType + "\">\n";
    text += "    <comment>Vantor calibration</comment>\n";
    text += "    <glob pattern=\"*.cal\"/>\n";
    text += "  </mime-type>\n";
    text += "</mime-info>\n";
    return text;
}

SAssociationResult CFileAssociation::Write(const std::filesystem::path& dataHome, const std::string& exePath,
                                           bool runDatabaseTools) {
    SAssociationResult result;
    // A relative folder would depend on the working directory, so only an absolute one is
    // accepted.
    if (dataHome.empty() || !dataHome.is_absolute()) {
        result.error = "No data folder for the file association";
        return result;
    }
    const std::string desktop = DesktopEntryText(exePath);
    if (desktop.empty()) {
        result.error = "The program path cannot be written into a desktop entry";
        return result;
    }
    // The desktop entry names the MIME type, so the type goes first; a failure skips the rest.
    const auto mimeFolder = dataHome / "mime";
    const auto appsFolder = dataHome / "applications";
    if (!WriteIfDifferent(mimeFolder / "packages" / kMimePackageFileName, MimePackageText(),
                          result.mimeWritten, result.error))
        return result;
    if (!WriteIfDifferent(appsFolder / kDesktopFileName, desktop, result.desktopWritten, result.error))
        return result;
    // ok is set before the tools run, so a tool that fails or is missing does not change the
    // result.
    result.ok = true;
    if (runDatabaseTools) {
        // Each tool runs only when its own folder's file was written in this call.
        if (result.mimeWritten) RunTool("update-mime-database", mimeFolder);
        if (result.desktopWritten) RunTool("update-desktop-database", appsFolder);
    }
    return result;
}

}  // namespace vantor::app
