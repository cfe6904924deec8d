/*
 * Links a path to a target and takes the link down later, never replacing a file or folder at that
 * path. Publish first drops any link this object made, then builds the new link under a temporary
 * name and renames it into place. Remove deletes the link only while it still points at the
 * recorded target.
 */
#include "CPublishedLink.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace ecusim {

namespace fs = std::filesystem;

CPublishedLink::~CPublishedLink() { Remove(); }

bool CPublishedLink::Publish(const std::string& target, const std::string& linkPath) {
    Remove();
    if (linkPath.empty()) {
        m_error = "no link path";
        return false;
    }
    std::error_code error;
    const auto status = fs::symlink_status(linkPath, error);
    if (!error && fs::exists(status) && !fs::is_symlink(status)) {
        m_error = linkPath + " exists and is not a symbolic link";
        return false;
    }
    // Made under a temporary name and renamed over the old link, so the name never points nowhere.
    const std::string temporary = linkPath + ".tmp" + std::to_string(::getpid());
    // The process id in the temporary name keeps runs that publish the same path from sharing it,
    // and a leftover with that name is removed first.
    fs::remove(temporary, error);
    fs::create_symlink(target, temporary, error);
    if (error) {
        m_error = "cannot create " + temporary + ": " + error.message();
        return false;
    }
    fs::rename(temporary, linkPath, error);
    if (error) {
        m_error = "cannot create " + linkPath + ": " + error.message();
        // The message is built before remove reuses error, so a failed cleanup leaves it
        // unchanged.
        fs::remove(temporary, error);
        return false;
    }
    m_target = target;
    m_path = linkPath;
    return true;
}

void CPublishedLink::Remove() {
    if (m_path.empty()) return;
    std::error_code error;
    // A link that has since been pointed elsewhere is left in place, and the recorded state is
    // cleared either way.
    if (fs::is_symlink(fs::symlink_status(m_path, error)) && fs::read_symlink(m_path, error) == m_target) {
        fs::remove(m_path, error);
    }
    m_path.clear();
    m_target.clear();
}

}  // namespace ecusim
