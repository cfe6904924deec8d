// Splits the host's byte stream into command lines, whatever the split of the reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ecusim {

class CLineAssembler {
  public:
    struct SEvent {
        enum class EKind { Line, ParserReset, XOff, XOn };
        EKind kind = EKind::Line;
        std::string line;  // for Line: the command without its carriage return
    };

    explicit CLineAssembler(std::size_t maxLineLength);

    // Appends the events the bytes complete. A line longer than the limit is dropped whole (up to its
    // carriage return); 0x18 discards the partial line and reports a parser reset; NUL and line-feed
    // bytes are ignored; XON/XOFF are flow control, not text.
    void Feed(std::string_view bytes, std::vector<SEvent>& events);

    std::size_t Pending() const { return line_.size(); }

  private:
    std::size_t maxLineLength_;
    std::string line_;
    bool overflow_ = false;
};

}  // namespace ecusim
