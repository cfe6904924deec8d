#include "LineReader.h"

#include <algorithm>

namespace ecutalk {

std::size_t CLineReader::Append(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), FreeSpace());
    buffer_.append(bytes.data(), n);
    return n;
}

CLineReader::EResult CLineReader::Take(std::string& line) {
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        const char c = buffer_[i];
        if (c == kCarriageReturn) {
            line.assign(buffer_, 0, i);
            buffer_.erase(0, i + 1);
            return EResult::Line;
        }
        if (c == kResetByte) {
            // Whatever came before the reset belongs to an answer the box abandoned; handing
            // back an older line here would pass a stale value off as the current answer.
            buffer_.erase(0, i + 1);
            return EResult::Reset;
        }
    }
    return EResult::Nothing;
}

}  // namespace ecutalk
