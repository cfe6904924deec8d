/*
 * Builds the document for a chart kind and gives the values window's header line for it. Histogram
 * and XY kinds get their own document classes, which also receive the config folder; every other
 * kind gets the plain chart document. The header line is chosen by the document's actual type, not
 * its kind.
 */
#include "kestomir/histogram/ChartDocuments.h"

#include "kestomir/histogram/ChartTexts.h"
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
            // The plain document takes the kind itself and never sees configFolder.
            return std::make_unique<model::CChartDocument>(kind, colours, ui);
    }
}

std::optional<std::string> ValuesHeaderText(const model::CChartDocument& document) {
    // With the default range, bottom 0 and top 100, "%2.f" gives "Range  0, 100" (0 padded to two
    // characters).
    if (const auto* histogram = dynamic_cast<const CHistogramDoc*>(&document))
        return HistogramHeaderText(histogram->Config().bottom, histogram->Config().top);
    if (const auto* xy = dynamic_cast<const CXYDoc*>(&document)) return xy->HeaderText();
    // Plain documents yield nothing, so the values window shows no header line for them.
    return std::nullopt;
}

}  // namespace kestomir::histogram
