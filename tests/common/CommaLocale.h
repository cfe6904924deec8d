#pragma once
// A comma-decimal locale for tests, without root: an installed German one, or one generated with localedef
// (from the "locales" package's sources) into a private folder that LOCPATH points at.
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace commalocale {

struct SCommaLocale {
    std::string name;     // for LC_ALL
    std::string locPath;  // for LOCPATH; empty when the locale is installed
    std::string problem;  // why there is none
    bool Ok() const { return problem.empty(); }
};

inline bool Works(const std::string& name) {
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const bool ok = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    std::setlocale(LC_NUMERIC, old.c_str());
    return ok;
}

// scratch is a private folder that lives as long as the locale is used.
inline SCommaLocale FindOrMake(const std::filesystem::path& scratch) {
    SCommaLocale out;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (Works(name)) {
            out.name = name;
            return out;
        }
    out.name = "de_DE.UTF-8";
    out.locPath = scratch.string();
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (scratch / out.name).string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // localedef exits 1 for mere warnings; the locale is there when its numeric part is.
    if (status == -1 || !std::filesystem::exists(scratch / out.name / "LC_NUMERIC"))
        out.problem =
            "no de_DE locale is installed and localedef could not make one (is the package "
            "\"locales\" installed?)";
    return out;
}

}  // namespace commalocale
