// Finds the handler for a command line by its prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecusim/Box.h"

namespace ecusim {

class CCommandDispatcher {
  public:
    void Add(std::string prefix, CBox::Handler handler);
    // nullopt: no handler took the line (the box ignores it).
    std::optional<CBox::SAnswer> Dispatch(std::string_view line) const;

  private:
    struct SEntry {
        std::string prefix;
        std::size_t order = 0;
        CBox::Handler handler;
    };
    std::vector<SEntry> entries_;  // longest prefix first, then latest first
};

}  // namespace ecusim
