#pragma once
// Assembles answer lines from the received byte stream. A line ends at a carriage return and is
// handed back without it. The box's reset byte (0x18) voids everything received before it.
#include <cstddef>
#include <string>
#include <string_view>

namespace ecutalk {

class CLineReader {
  public:
    // The receive buffer holds at most this many bytes; when it is full without a carriage
    // return no more lines come until it is cleared.
    static constexpr std::size_t kCapacity = 4999;
    static constexpr char kCarriageReturn = '\r';
    static constexpr char kResetByte = 0x18;

    enum class EResult {
        Line,     // line holds the next completed line
        Nothing,  // no complete line yet
        Reset,    // a reset byte dropped the bytes up to and including it; no line this time
    };

    // Appends at most FreeSpace() bytes; returns how many were taken.
    std::size_t Append(std::string_view bytes);
    // Looks for the next line from the start of the buffer.
    EResult Take(std::string& line);
    void Clear() { buffer_.clear(); }
    // Raw data (file chunks): the bytes as received, with no line or reset handling.
    std::string_view Bytes() const { return buffer_; }
    void Drop(std::size_t count) { buffer_.erase(0, count); }

    std::size_t Size() const { return buffer_.size(); }
    std::size_t FreeSpace() const { return kCapacity - buffer_.size(); }
    bool Full() const { return buffer_.size() >= kCapacity; }

  private:
    std::string buffer_;
};

}  // namespace ecutalk
