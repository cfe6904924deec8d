/*
 * Places the save indicator at a fixed offset from the status bar's right edge, or nowhere.
 */
#include "vantor/session/SessionView.h"

namespace vantor::session {

std::optional<SIndicatorRect> SaveIndicatorRect(int statusBarWidth) {
    const int left = statusBarWidth - 450;
    // For example, width 800 gives x from 350 to 427, while width 500 or less gives none.
    if (left <= 50) return std::nullopt;
    return SIndicatorRect{left, 2, statusBarWidth - 373, 28};
}

}  // namespace vantor::session
