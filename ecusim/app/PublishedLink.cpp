/*
 * Gives the simulator's slave device a fixed name by a symbolic link, and never replaces a file or
 * folder at that name. Publish drops this object's earlier link, creates the new one under a
 * temporary name and renames it over the path. Remove deletes the link only while it still points
 * where Publish put it.
 */
#include "PublishedLink.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace ecusim {

namespace fs = std::filesystem;

CPublishedLink::~CPublishedLink() { Remove(); }

bool CPublishedLink::Publish(const std::string& target, const std::string& linkPath) {
    Remove();
    if (linkPath.empty()) {
        error_ = "no link path";
        return false;
    }
    std::error_code error;
    const auto status = fs::symlink_status(linkPath, error);
    if (!error && fs::exists(status) && !fs::is_symlink(status)) {
        error_ = linkPath + " exists and is not a symbolic link";
        return false;
    }
    // Made under a temporary name and renamed over the old link, so the name never points nowhere.
    const std::string temporary = linkPath + ".tmp" + std::to_string(::getpid());
    // The process id in the temporary name keeps runs that publish the same path apart, and a
    // stale temporary is cleared first.
    fs::remove(temporary, error);
    fs::create_symlink(target, temporary, error);
    if (error) {
        error_ = "cannot create " + temporary + ": " + error.message();
        return false;
    }
    fs::rename(temporary, linkPath, error);
    if (error) {
        error_ = "cannot create " + linkPath + ": " + error.message();
        // The message is taken before remove overwrites error, so a failed cleanup keeps the real
        // cause.
        fs::remove(temporary, error);
        return false;
    }
    target_ = target;
    path_ = linkPath;
    return true;
}

void CPublishedLink::Remove() {
    if (path_.empty()) return;
    std::error_code error;
    // A link that has since been re-pointed is not touched, and path_ and target_ are cleared
    // whatever happened.
    if (fs::is_symlink(fs::symlink_status(path_, error)) && fs::read_symlink(path_, error) == target_) {
        fs::remove(path_, error);
    }
    path_.clear();
    target_.clear();
}

}  // namespace ecusim
