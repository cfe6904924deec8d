/*
 * Shows the steps of a long operation on a text stream, and every answer is the first button's.
 * Messages, wait texts and progress texts become lines on err. Progress becomes a bar that is
 * redrawn with '\r' on a terminal, and is printed once per tenth otherwise. barShown_ records a
 * bar left without a newline, and Line ends that bar first so a message never shares its line.
 * OpenProgress sets the title, maximum and tenth counter that UpdateProgress uses, and
 * CloseProgress resets the maximum.
 */
#include "TerminalInteraction.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace vantor::cli {

CTerminalInteraction::CTerminalInteraction(std::ostream& err, std::istream& in, bool terminal,
                                           bool waitForEnter)
    : err_(err), in_(in), terminal_(terminal), waitForEnter_(waitForEnter) {}

void CTerminalInteraction::EndBar() {
    if (barShown_ && terminal_) err_ << '\n';
    barShown_ = false;
}

void CTerminalInteraction::Line(const std::string& text) {
    EndBar();
    err_ << text << std::endl;
}

common::EAnswer CTerminalInteraction::Message(const std::string& text, const std::string& caption,
                                              common::EButtons buttons, common::EIcon) {
    if (!waitForEnter_) {
        Line(caption + ": " + text);
        return common::FirstButtonAnswer(buttons);
    }
    Line(caption + ": " + text + " (press Enter)");
    std::string answer;
    // The line read is discarded and the answer stays the first button's. At end of input, getline
    // returns at once, so the operation does not stall.
    std::getline(in_, answer);
    return common::FirstButtonAnswer(buttons);
}

void CTerminalInteraction::ShowWait(const std::string& title, const std::string& text) {
    Line(title + ": " + text);
}

// For example, position 50, maximum 200 and width 40 give filled 10 and percent 25: ten '#',
// thirty '.', then "25%". A position past the maximum shows 100%, and a maximum of 0 or less shows
// an empty bar at 0%.
std::string CTerminalInteraction::Bar(std::int64_t position, std::int64_t maximum, int width) {
    const std::int64_t clamped = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(maximum, 0));
    const int filled = maximum > 0 ? static_cast<int>(clamped * width / maximum) : 0;
    const int percent = maximum > 0 ? static_cast<int>(clamped * 100 / maximum) : 0;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '.') + "] " + std::to_string(percent) + "%";
}

void CTerminalInteraction::OpenProgress(const std::string& title, const std::string& text,
                                        std::int64_t maximum) {
    title_ = title;
    text_ = text;
    maximum_ = maximum;
    lastTenth_ = -1;
    Line(title + ": " + text);
}

void CTerminalInteraction::UpdateProgress(std::int64_t position, const std::string& text) {
    if (!text.empty() && text != text_) {
        text_ = text;
        Line(title_ + ": " + text);
    }
    // With no known maximum, only text changes are shown.
    if (maximum_ <= 0) return;
    if (terminal_) {
        // There is no newline, so the next update overwrites the bar; the flush makes it visible
        // now.
        err_ << '\r' << Bar(position, maximum_) << std::flush;
        barShown_ = true;
        return;
    }
    // For example, position 50 of 200 gives tenth 2. A new line is printed only when the tenth
    // changes, so a steadily rising position prints at most eleven bars.
    const int tenth = static_cast<int>(std::clamp<std::int64_t>(position, 0, maximum_) * 10 / maximum_);
    if (tenth != lastTenth_) {
        lastTenth_ = tenth;
        err_ << Bar(position, maximum_) << std::endl;
    }
}

void CTerminalInteraction::CloseProgress() {
    EndBar();
    // After this, a stray UpdateProgress draws no bar until the next OpenProgress.
    maximum_ = 0;
}

}  // namespace vantor::cli
