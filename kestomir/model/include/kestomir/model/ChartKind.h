#pragma once
// The four kinds of chart document, in the order desktop files list them.
namespace kestomir::model {

enum class EChartKind { TimeHistory = 0, SpaceHistory = 1, Histogram = 2, XY = 3 };
inline constexpr int kChartKindCount = 4;

inline const char* ChartKindName(EChartKind kind) {
    switch (kind) {
        case EChartKind::TimeHistory:
            return "Time History";
        case EChartKind::SpaceHistory:
            return "Space History";
        case EChartKind::Histogram:
            return "Histogram";
        case EChartKind::XY:
            return "XY";
    }
    return "";
}

}  // namespace kestomir::model
