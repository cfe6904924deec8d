#pragma once
// Makes the desktop open calibration files (*.cal) with this program: an XDG desktop entry in
// <data home>/applications/ and a MIME type in <data home>/mime/packages/. Files are rewritten only
// when their contents differ, so an unchanged association costs two reads at start-up.
#include <filesystem>
#include <string>

namespace vantor::app {

inline constexpr const char* kCalMimeType = "application/x-vantor-cal";
inline constexpr const char* kDesktopFileName = "vantor.desktop";
inline constexpr const char* kMimePackageFileName = "vantor-cal.xml";

struct SAssociationResult {
    bool ok = false;              // both files are in place with the wanted contents
    bool desktopWritten = false;  // the desktop entry was (re)written
    bool mimeWritten = false;     // the MIME package was (re)written
    std::string error;
};

class CFileAssociation {
  public:
    // $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share.
    static std::filesystem::path DataHome();

    // The desktop entry for the program at exePath; empty when the path cannot be expressed in one
    // (a line break in it).
    static std::string DesktopEntryText(const std::string& exePath);
    static std::string MimePackageText();

    // Writes what differs. runDatabaseTools: after a change, refresh the desktop's caches with
    // update-mime-database / update-desktop-database when they are installed (their absence or
    // failure is not an error).
    static SAssociationResult Write(const std::filesystem::path& dataHome, const std::string& exePath,
                                    bool runDatabaseTools);
};

}  // namespace vantor::app
