#pragma once
// The document of a chart kind: the histogram and XY documents for their kinds, the plain chart document
// for the others.
#include <filesystem>
#include <memory>

#include "kestomir/model/ChartDocument.h"

namespace kestomir::histogram {

std::unique_ptr<model::CChartDocument> CreateChartDocument(model::EChartKind kind,
                                                           model::CChannelColourMap& colours,
                                                           common::IUserInteraction& ui,
                                                           const std::filesystem::path& configFolder);

}  // namespace kestomir::histogram
