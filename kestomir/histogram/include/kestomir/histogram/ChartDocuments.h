#pragma once
// The document of a chart kind: the histogram and XY documents for their kinds, the plain chart document
// for the others.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "kestomir/model/ChartDocument.h"

namespace kestomir::histogram {

std::unique_ptr<model::CChartDocument> CreateChartDocument(model::EChartKind kind,
                                                           model::CChannelColourMap& colours,
                                                           common::IUserInteraction& ui,
                                                           const std::filesystem::path& configFolder);

// The header line the values window shows for a chart: a histogram's range ("Range %2.f, %2.f"), an XY
// chart's cursor ("X:%2.f Y:%2.f", at 0, 0 before the first click); nothing for other kinds.
std::optional<std::string> ValuesHeaderText(const model::CChartDocument& document);

}  // namespace kestomir::histogram
