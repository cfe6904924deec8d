/*
 * Writes status and ECU pane texts, one per line, to the stream given, or drops them when null.
 */
#include "ConsoleHost.h"

#include <ostream>

namespace vantor::cli {

void CConsoleHost::SetStatusText(const std::string& text) {
    if (status_ != nullptr) *status_ << text << '\n';
}

void CConsoleHost::SetEcuPaneText(const std::string& text) {
    if (status_ != nullptr) *status_ << text << '\n';
}

}  // namespace vantor::cli
