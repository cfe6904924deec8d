/*
 * Turns raw bytes into line and control events one byte at a time, keeping the partial line and
 * the overflow flag between calls, so a command split across several reads still arrives as one
 * line once its carriage return comes.
 */
#include "LineAssembler.h"

namespace ecusim {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kCancel = 0x18;
constexpr char kXOn = 0x11;
constexpr char kXOff = 0x13;
}  // namespace

CLineAssembler::CLineAssembler(std::size_t maxLineLength) : maxLineLength_(maxLineLength) {}

void CLineAssembler::Feed(std::string_view bytes, std::vector<SEvent>& events) {
    for (char c : bytes) {
        switch (c) {
            case kCarriageReturn:
                // An overflowed line produces no event; its carriage return only clears the flag
                // so the next line starts fresh.
                if (!overflow_) events.push_back({SEvent::EKind::Line, line_});
                line_.clear();
                overflow_ = false;
                break;
            case kCancel:
                line_.clear();
                overflow_ = false;
                events.push_back({SEvent::EKind::ParserReset, {}});
                break;
            case kXOn:
                events.push_back({SEvent::EKind::XOn, {}});
                break;
            case kXOff:
                events.push_back({SEvent::EKind::XOff, {}});
                break;
            case '\0':
            case '\n':
                break;
            default:
                if (overflow_) break;
                // The limit is checked before appending, so with a limit of 4 "abcd\r" is a line
                // but the fifth byte of "abcde\r" drops it.
                if (line_.size() >= maxLineLength_) {
                    overflow_ = true;
                    line_.clear();
                } else {
                    line_.push_back(c);
                }
                break;
        }
    }
}

}  // namespace ecusim
