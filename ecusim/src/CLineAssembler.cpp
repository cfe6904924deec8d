/*
 * Splits a byte stream into command lines ended by carriage return. Cancel, XON and XOFF bytes
 * become events of their own as they pass. The partial line and the overflow flag persist across
 * Feed calls, so a line may arrive split over several calls.
 */
#include "CLineAssembler.h"

namespace ecusim {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kCancel = 0x18;
constexpr char kXOn = 0x11;
constexpr char kXOff = 0x13;
}  // namespace

CLineAssembler::CLineAssembler(std::size_t maxLineLength) : m_maxLineLength(maxLineLength) {}

void CLineAssembler::Feed(std::string_view bytes, std::vector<SEvent>& events) {
    for (char c : bytes) {
        switch (c) {
            case kCarriageReturn:
                // A line that grew past the limit is dropped whole rather than cut short; the CR
                // only ends it and rearms collection.
                if (!m_overflow) events.push_back({SEvent::EKind::Line, m_line});
                m_line.clear();
                m_overflow = false;
                break;
            case kCancel:
                m_line.clear();
                m_overflow = false;
                events.push_back({SEvent::EKind::ParserReset, {}});
                break;
            case kXOn:
                events.push_back({SEvent::EKind::XOn, {}});
                break;
            case kXOff:
                events.push_back({SEvent::EKind::XOff, {}});
                break;
            // NULs and line feeds are skipped, so a CR LF ending yields exactly one line.
            case '\0':
            case '\n':
                break;
            default:
                // Once over the limit, characters are ignored until a CR or cancel. Example: with
                // a limit of 3, "abc\r" gives a line, but in "abcd\r" the d finds size 3, sets
                // overflow, and no Line event follows.
                if (m_overflow) break;
                if (m_line.size() >= m_maxLineLength) {
                    m_overflow = true;
                    m_line.clear();
                } else {
                    m_line.push_back(c);
                }
                break;
        }
    }
}

}  // namespace ecusim
