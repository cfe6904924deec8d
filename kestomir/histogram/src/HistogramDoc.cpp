/*
 * CHistogramDoc is a chart document that keeps one histogram configuration, counts every channel a
 * view shows with CountHistogram, and hands the results to BuildHistogramPicture for drawing. When
 * the histogram is conditioned, each lap's condition channel is loaded on demand and cached by
 * recording, lap and channel name; SetConfig empties that cache so a changed condition is loaded
 * afresh. Differential comparison takes exactly two results, so the document refuses both a
 * differential setting with more than two lap channels and a third lap channel while differential
 * is on.
 */
#include "kestomir/histogram/HistogramDoc.h"

#include <algorithm>
#include <cmath>

#include "common/UserInteraction.h"
#include "kestomir/histogram/ChartTexts.h"
#include "kestomir/histogram/LapChannelLoader.h"

namespace kestomir::histogram {

using recording::CLapData;

CHistogramDoc::CHistogramDoc(model::CChannelColourMap& colours, common::IUserInteraction& ui,
                             std::filesystem::path configFolder)
    : CChartDocument(model::EChartKind::Histogram, colours, ui), ownLoader_(LoaderFor(configFolder)) {
    SetChannelLoader(ownLoader_.get());
}

// The new settings are stored before any check, and the views are redrawn even when the
// differential part is refused, so the return value only reports whether differential was kept.
bool CHistogramDoc::SetConfig(const SHistogramConfig& config) {
    config_ = config;
    configured_ = true;
    conditions_.clear();
    bool taken = true;
    // With three or more lap channels, differential is switched off in the stored copy and the
    // message is shown once.
    if (config_.differential && LapChannels().size() > 2) {
        Ui().Message(kHistogramCompareRefused, "Error", common::EButtons::Ok, common::EIcon::Error);
        config_.differential = false;
        taken = false;
    }
    MarkViewsForRedraw();
    RedrawViews();
    return taken;
}

CLapData* CHistogramDoc::AddLapChannel(std::unique_ptr<CLapData> lap, bool redraw) {
    // Two lap channels are the most a differential chart holds: a third is refused, and nullptr is
    // returned without passing the lap to the base class.
    if (config_.differential && LapChannels().size() >= 2) {
        Ui().Message(kHistogramCompareRefused, "Error", common::EButtons::Ok, common::EIcon::Error);
        return nullptr;
    }
    return CChartDocument::AddLapChannel(std::move(lap), redraw);
}

void CHistogramDoc::AfterLoad(recording::CDataFile& file) {
    // Only until SetConfig has been called, the range follows the first lap channel's descriptor,
    // and only when both ends are finite and max exceeds min; otherwise the earlier bottom and top
    // stay.
    if (!configured_ && !LapChannels().empty()) {
        const recording::SChannelDescriptor& d = LapChannels().front()->descriptor;
        if (std::isfinite(d.min) && std::isfinite(d.max) && d.max > d.min) {
            config_.bottom = d.min;
            config_.top = d.max;
        }
    }
    CChartDocument::AfterLoad(file);
}

model::SDesktopDocument CHistogramDoc::DesktopRecord() const {
    model::SDesktopDocument d = CChartDocument::DesktopRecord();
    const auto test = [](const STest& t) { return model::SDesktopHistogramTest{t.on, t.value}; };
    model::SDesktopHistogram& h = d.histogram;
    h.bottom = config_.bottom;
    h.top = config_.top;
    h.bars = config_.bars;
    h.conditioned = config_.conditioned;
    h.conditionChannel = config_.conditionChannel;
    h.differential = config_.differential;
    h.greater = test(config_.greater);
    h.less = test(config_.less);
    h.equal = test(config_.equal);
    h.notEqual = test(config_.notEqual);
    return d;
}

const CLapData* CHistogramDoc::ConditionFor(const CLapData& lap) {
    // A failed load is cached as a null entry, so it is not retried until SetConfig clears the
    // cache.
    const auto key = std::make_tuple(lap.basePath, lap.lapId, config_.conditionChannel);
    auto found = conditions_.find(key);
    if (found != conditions_.end()) return found->second.get();
    std::unique_ptr<CLapData> loaded;
    recording::CDataFile file(nullptr);
    // An empty condition channel name skips the load and caches a null entry.
    if (!config_.conditionChannel.empty() && file.Open(lap.basePath, true) && file.LoadChannelTable() &&
        file.LoadLapTable()) {
        loaded = ChannelLoader()->Load(file, lap.lapId, LoadNameFor(file, config_.conditionChannel),
                                       model::CLapChannelLoader::EDistance::None, nullptr);
    }
    // A condition channel that cannot be loaded leaves the lap channel's histogram empty, without a message
    // at every redraw.
    return conditions_.emplace(key, std::move(loaded)).first->second.get();
}

// Produces one result per channel of the view, in the view's order; a conditioned chart whose
// condition could not be loaded passes nullopt, which makes CountHistogram leave every value out.
std::vector<SHistogramResult> CHistogramDoc::Results(const model::CDocumentView& view) {
    std::vector<SHistogramResult> out;
    for (const CLapData* lap : view.Channels()) {
        const std::span<const float> values(lap->values.data(), lap->Count());
        if (!config_.conditioned) {
            out.push_back(CountHistogram(config_, values));
            continue;
        }
        const CLapData* condition = ConditionFor(*lap);
        if (condition == nullptr)
            out.push_back(CountHistogram(config_, values, std::nullopt));
        else
            out.push_back(CountHistogram(
                config_, values, std::span<const float>(condition->values.data(), condition->Count())));
    }
    return out;
}

SHistogramPicture CHistogramDoc::Picture(const model::CDocumentView& view, const SPlotRect& plot) {
    const std::vector<SHistogramResult> results = Results(view);
    // Boundary labels use the decimals of the view's lap channel, or none when the view has no lap
    // channel.
    const int decimals = view.LapChannel() != nullptr ? view.LapChannel()->descriptor.decimals : 0;
    return BuildHistogramPicture(plot, config_, results, decimals, Differential());
}

// Each name appears once, in first-seen order; the load name is preferred and the descriptor's
// long name is used when it is empty.
std::vector<std::string> CHistogramDoc::ChannelNames() const {
    std::vector<std::string> names;
    for (const auto& lap : LapChannels()) {
        std::string name = LoadName(lap.get());
        if (name.empty()) name = lap->descriptor.longName;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

}  // namespace kestomir::histogram
