#include "kestomir/histogram/ChartDocuments.h"

#include "kestomir/histogram/HistogramDoc.h"
#include "kestomir/histogram/XYDoc.h"

namespace kestomir::histogram {

std::unique_ptr<model::CChartDocument> CreateChartDocument(model::EChartKind kind,
                                                           model::CChannelColourMap& colours,
                                                           common::IUserInteraction& ui,
                                                           const std::filesystem::path& configFolder) {
    switch (kind) {
        case model::EChartKind::Histogram:
            return std::make_unique<CHistogramDoc>(colours, ui, configFolder);
        case model::EChartKind::XY:
            return std::make_unique<CXYDoc>(colours, ui, configFolder);
        default:
            return std::make_unique<model::CChartDocument>(kind, colours, ui);
    }
}

}  // namespace kestomir::histogram
