/*
 * CXYDoc is an XY chart document that reads each view's channels as consecutive (x, y) pairs.
 * Configure reloads those pairs when an axis name changes, replaces each view's channels and drops
 * old laps no view still shows. Every lap is given the configured colour when added, after a load
 * and after configuring. The plotted range is shared by the document and worked out lazily:
 * AfterLoad and Configure set rangePending_, Range consumes it, ZoomTo pushes the current range
 * onto zoomHistory_ and ReduceZoom pops it back.
 */
#include "kestomir/histogram/XYDoc.h"

#include <algorithm>
#include <cmath>

#include "common/UserInteraction.h"
#include "kestomir/histogram/ChartTexts.h"
#include "kestomir/histogram/LapChannelLoader.h"

namespace kestomir::histogram {

using recording::CLapData;

namespace {

// A formula as the user would type it: without the "#" that its characters make implicit.
std::string TypedName(const std::string& loadName) {
    // Undoes LoadNameFor's prefix only for formulas: "#A*2" becomes "A*2", while "#Speed" stays as
    // it is.
    if (loadName.size() > 1 && loadName.front() == '#' && LooksLikeFormula(loadName.substr(1)))
        return loadName.substr(1);
    return loadName;
}

}  // namespace

CXYDoc::CXYDoc(model::CChannelColourMap& colours, common::IUserInteraction& ui,
               std::filesystem::path configFolder)
    : CChartDocument(model::EChartKind::XY, colours, ui), ownLoader_(LoaderFor(configFolder)) {
    SetChannelLoader(ownLoader_.get());
}

std::unique_ptr<CLapData> CXYDoc::OnLoadLap(recording::CDataFile& file, int lapId, const std::string& name,
                                            bool withDistance) {
    // A typed axis name may be a formula without its "#".
    return CChartDocument::OnLoadLap(file, lapId, LoadNameFor(file, name), withDistance);
}

// Both colours are set before the base class adds the lap; a null lap is passed on untouched.
CLapData* CXYDoc::AddLapChannel(std::unique_ptr<CLapData> lap, bool redraw) {
    if (lap) {
        lap->colour = config_.colour;
        lap->secondColour = config_.colour;
    }
    return CChartDocument::AddLapChannel(std::move(lap), redraw);
}

void CXYDoc::AfterLoad(recording::CDataFile& file) {
    // A chart filled from the File Manager (or moved to another lap) names the axes of the pair it shows
    // first, so that the dialog always shows what is drawn.
    for (const auto& view : Views()) {
        const auto pairs = Pairs(*view);
        if (pairs.empty()) continue;
        config_.xName = TypedName(LoadName(pairs.front().first));
        config_.yName = TypedName(LoadName(pairs.front().second));
        break;
    }
    for (const auto& lap : LapChannels()) lap->colour = lap->secondColour = config_.colour;
    // The next Range call recomputes the range from the loaded pairs or the configured limits.
    rangePending_ = true;
    CChartDocument::AfterLoad(file);
}

std::vector<std::pair<CLapData*, CLapData*>> CXYDoc::Pairs(const model::CDocumentView& view) {
    std::vector<std::pair<CLapData*, CLapData*>> pairs;
    const auto& channels = view.Channels();
    // A trailing channel without a partner is ignored; five channels give the pairs (0,1) and
    // (2,3).
    for (std::size_t i = 0; i + 1 < channels.size(); i += 2) pairs.emplace_back(channels[i], channels[i + 1]);
    return pairs;
}

bool CXYDoc::Configure(const SXYConfig& config) {
    // Colour, limits, auto-fit and chart type apply without reloading; reloading needs a changed
    // name and both names present.
    const bool reload = config.xName != config_.xName || config.yName != config_.yName;
    config_ = config;
    bool ok = true;
    if (reload && !config_.xName.empty() && !config_.yName.empty()) {
        for (const auto& viewPtr : Views()) {
            model::CDocumentView& view = *viewPtr;
            // The laps the view shows, in order, each with the recording it comes from.
            std::vector<std::pair<std::filesystem::path, int>> laps;
            for (const CLapData* lap : view.Channels()) {
                // The x and y channels of one lap share this key, so each lap is loaded once, in
                // the order it is first shown.
                const auto lapKey = std::make_pair(lap->basePath, lap->lapId);
                if (std::find(laps.begin(), laps.end(), lapKey) == laps.end()) laps.push_back(lapKey);
            }
            if (laps.empty()) continue;
            // The old channel list is copied before SetChannels replaces it, so the old laps can
            // be removed afterwards.
            const std::vector<CLapData*> old = view.Channels();
            std::vector<CLapData*> fresh;
            recording::CDataFile* firstFile = nullptr;
            std::vector<std::unique_ptr<recording::CDataFile>> files;
            for (const auto& [base, lapId] : laps) {
                auto file = std::make_unique<recording::CDataFile>(&Ui());
                // A recording that cannot be opened skips its lap and makes the result false, but
                // the other laps still load.
                if (!file->Open(base, true) || !file->LoadLapTable() || !file->LoadChannelTable()) {
                    Ui().Message("Failed to open file", "Error", common::EButtons::Ok, common::EIcon::Error);
                    ok = false;
                    continue;
                }
                if (firstFile == nullptr) {
                    firstFile = file.get();
                    // BeforeLoad is called once per view with the first file that opened, and the
                    // same file is handed to AfterLoad after the loop.
                    BeforeLoad(*firstFile);
                }
                CLapData* x = LoadChannelFromFile(*file, lapId, LoadNameFor(*file, config_.xName));
                // y is loaded only when x loaded; when y fails, x is removed so no half pair stays
                // loaded.
                CLapData* y = x != nullptr
                                  ? LoadChannelFromFile(*file, lapId, LoadNameFor(*file, config_.yName))
                                  : nullptr;
                if (x != nullptr && y != nullptr) {
                    fresh.push_back(x);
                    fresh.push_back(y);
                } else {
                    if (x != nullptr) RemoveLapChannel(x);
                    ok = false;
                }
                // The files are kept until the end of this view's pass so firstFile is still valid
                // at the AfterLoad call.
                files.push_back(std::move(file));
            }
            // When no pair loaded, the view keeps its old channels. Otherwise the old laps are
            // removed only if no view, this one included after SetChannels, still shows them.
            if (!fresh.empty()) {
                view.SetChannels(fresh);
                for (CLapData* lap : old) {
                    const bool elsewhere = std::any_of(Views().begin(), Views().end(),
                                                       [&](const auto& v) { return v->Shows(lap); });
                    if (!elsewhere) RemoveLapChannel(lap);
                }
                SetActiveLap(LapNodeOf(fresh.front()));
            }
            // The qualified call skips CXYDoc::AfterLoad, so the configured names are not replaced
            // by those of the view's first pair.
            if (firstFile != nullptr) CChartDocument::AfterLoad(*firstFile);
        }
    }
    for (const auto& lap : LapChannels()) lap->colour = lap->secondColour = config_.colour;
    rangePending_ = true;
    // Without auto-fit the zoom history is dropped, so ReduceZoom cannot go back to a range from
    // before these settings.
    if (!config_.autoFit) zoomHistory_.clear();
    MarkViewsForRedraw();
    RedrawViews();
    return ok;
}

SXYRange CXYDoc::Range(const model::CDocumentView& view) {
    // One range serves every view: it is computed from whichever view asks first after a change,
    // and later calls return the cached value.
    if (!rangePending_) return range_;
    rangePending_ = false;
    SXYRange r{config_.xMin, config_.xMax, config_.yMin, config_.yMax};
    const auto pairs = Pairs(view);
    // Auto-fit takes the union of the descriptor limits of all pairs; otherwise the configured
    // limits are used, and SafeRange repairs either.
    if (config_.autoFit && !pairs.empty()) {
        r = SXYRange{pairs.front().first->descriptor.min, pairs.front().first->descriptor.max,
                     pairs.front().second->descriptor.min, pairs.front().second->descriptor.max};
        for (const auto& [x, y] : pairs) {
            r.xMin = std::min<double>(r.xMin, x->descriptor.min);
            r.xMax = std::max<double>(r.xMax, x->descriptor.max);
            r.yMin = std::min<double>(r.yMin, y->descriptor.min);
            r.yMax = std::max<double>(r.yMax, y->descriptor.max);
        }
    }
    range_ = SafeRange(r);
    return range_;
}

// Clearing rangePending_ keeps a pending recompute from overriding the zoom.
void CXYDoc::ZoomTo(const SXYRange& range) {
    zoomHistory_.push_back(range_);
    range_ = SafeRange(range);
    rangePending_ = false;
}

// With an empty history nothing changes; restored ranges came from range_ and are not repaired
// again.
void CXYDoc::ReduceZoom() {
    if (zoomHistory_.empty()) return;
    range_ = zoomHistory_.back();
    zoomHistory_.pop_back();
}

// Without a cursor position the header shows 0, 0.
std::string CXYDoc::HeaderText() const {
    const SPointF c = cursor_.value_or(SPointF{});
    return XYHeaderText(c.x, c.y);
}

}  // namespace kestomir::histogram
