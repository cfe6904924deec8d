#pragma once
// The widths in which the statistics, the printed table and the values window show a channel's value by
// the program's fixed-width rule.
#include "kestomir/model/ValueText.h"

namespace kestomir::numbers {

using model::FixedWidthValueText;
using model::kMaxDecimals;

// Widths the windows use.
inline constexpr int kStatisticsWidth = 10;  // statistics window and printed table (blanks removed)
inline constexpr int kOneCursorWidth = 8;    // values window, one cursor
inline constexpr int kTwoCursorWidth = 5;    // values window, each of the three numbers with two cursors

}  // namespace kestomir::numbers
