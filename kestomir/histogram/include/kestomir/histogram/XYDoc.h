#pragma once
// The XY chart document: lap channels in pairs (X, then Y, for each lap), names or formulas per axis, the
// chart's colour, the visible range with its zoom history, and the cursor.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestomir/histogram/XYPicture.h"
#include "kestomir/model/ChartDocument.h"

namespace kestomir::histogram {

class CXYDoc : public model::CChartDocument {
  public:
    CXYDoc(model::CChannelColourMap& colours, common::IUserInteraction& ui,
           std::filesystem::path configFolder = {});

    const SXYConfig& Config() const { return config_; }
    // Takes a new configuration: each lap loaded gets the new X and Y (reloaded when a name changed), every
    // lap channel the chart's colour, and the next drawing sets the visible range. An empty name keeps the
    // lap channels as they are. False when a lap could not load its pair (after the message).
    bool Configure(const SXYConfig& config);

    // The pairs of the view: its lap channels two by two, in order.
    static std::vector<std::pair<recording::CLapData*, recording::CLapData*>> Pairs(
        const model::CDocumentView& view);

    // The visible range; the first call after a configuration or a load sets it (auto-fit: the X lap
    // channels' descriptor Min to Max and the Y ones', over every pair; otherwise the entered values).
    SXYRange Range(const model::CDocumentView& view);
    void ZoomTo(const SXYRange& range);
    bool CanReduceZoom() const { return !zoomHistory_.empty(); }
    void ReduceZoom();

    void SetCursor(double x, double y) { cursor_ = SPointF{x, y}; }
    std::optional<SPointF> Cursor() const { return cursor_; }
    // The values window's header line: the cursor's X and Y ("X:%2.f Y:%2.f").
    std::string HeaderText() const;

    common::IUserInteraction& Interaction() { return Ui(); }

    std::unique_ptr<recording::CLapData> OnLoadLap(recording::CDataFile& file, int lapId,
                                                   const std::string& name, bool withDistance) override;
    recording::CLapData* AddLapChannel(std::unique_ptr<recording::CLapData> lap, bool redraw) override;
    void AfterLoad(recording::CDataFile& file) override;

  private:
    SXYConfig config_;
    std::unique_ptr<model::CLapChannelLoader> ownLoader_;
    bool rangePending_ = true;
    SXYRange range_;
    std::vector<SXYRange> zoomHistory_;
    std::optional<SPointF> cursor_;
};

}  // namespace kestomir::histogram
