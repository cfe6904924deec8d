// A symbolic link that names the simulator's port for as long as the simulator serves it.
#pragma once

#include <string>

namespace ecusim {

class CPublishedLink {
  public:
    CPublishedLink() = default;
    ~CPublishedLink();
    CPublishedLink(const CPublishedLink&) = delete;
    CPublishedLink& operator=(const CPublishedLink&) = delete;

    // Makes linkPath point at target, replacing an existing symbolic link (a stale one from an earlier
    // run) but never a file or folder. False with Error() set otherwise.
    bool Publish(const std::string& target, const std::string& linkPath);
    // Removes the link if it still points where we made it point.
    void Remove();

    const std::string& Error() const { return error_; }

  private:
    std::string target_;
    std::string path_;
    std::string error_;
};

}  // namespace ecusim
