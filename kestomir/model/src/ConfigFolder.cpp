/*
 * Creates the configuration folder and the six store files of StoreNames inside it, leaving any
 * existing file as it is, and names the settings file kept there.
 */
#include "kestomir/model/ConfigFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kestomir/model/SettingsFile.h"

namespace kestomir::model {

std::filesystem::path CConfigFolder::SettingsFile() const { return folder_ / kSettingsFileName; }

const std::vector<std::string>& CConfigFolder::StoreNames() {
    static const std::vector<std::string> names = {"MATHFUNC.DAT", "MATHFUNC.IDX", "MATHCONS.DAT",
                                                   "MATHCONS.IDX", "TRACK.DAT",    "TRACK.IDX"};
    return names;
}

bool CConfigFolder::Prepare(std::string* error) const {
    std::error_code ec;
    // create_directories also succeeds when the folder already exists.
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        if (error) *error = "Cannot create " + folder_.string() + ": " + ec.message();
        return false;
    }
    for (const std::string& name : StoreNames()) {
        const std::filesystem::path path = folder_ / name;
        // O_EXCL: an existing store is never touched, whatever it is.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A newly created store is left empty; its mode is subject to the process umask.
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            if (error) *error = "Cannot create " + path.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace kestomir::model
