#pragma once
// The histogram chart document: its configuration, the refusal of a third
// lap channel in differential mode, and the counts of every lap channel it shows (with the condition
// channel loaded for the same lap of the same recording).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "kestomir/histogram/HistogramCount.h"
#include "kestomir/histogram/HistogramPicture.h"
#include "kestomir/model/ChartDocument.h"

namespace kestomir::histogram {

class CHistogramDoc : public model::CChartDocument {
  public:
    // configFolder: where the math stores of its own loader are (empty: formulas without stored functions and
    // constants); the program gives its documents its loader instead.
    CHistogramDoc(model::CChannelColourMap& colours, common::IUserInteraction& ui,
                  std::filesystem::path configFolder = {});

    const SHistogramConfig& Config() const { return config_; }
    // Takes a new configuration; differential mode with more than two lap channels is refused with the
    // message (the rest is taken, differential stays off). False when refused.
    bool SetConfig(const SHistogramConfig& config);
    // Differential mode needs two lap channels (and refuses a third).
    bool DifferentialAvailable() const { return LapChannels().size() >= 2; }
    bool Differential() const { return config_.differential && LapChannels().size() >= 2; }

    // The counts of each lap channel of the view, in its order.
    std::vector<SHistogramResult> Results(const model::CDocumentView& view);
    SHistogramPicture Picture(const model::CDocumentView& view, const SPlotRect& plot);
    // The names the condition channel can take: the document's channels, each once.
    std::vector<std::string> ChannelNames() const;
    common::IUserInteraction& Interaction() { return Ui(); }

    recording::CLapData* AddLapChannel(std::unique_ptr<recording::CLapData> lap, bool redraw) override;
    // Until the user configures the chart, its range is the first lap channel's descriptor Min to Max.
    void AfterLoad(recording::CDataFile& file) override;
    // The common record with the configuration as it stands, differential mode as the user set it.
    model::SDesktopDocument DesktopRecord() const override;

  private:
    // The condition channel for a lap of a recording, loaded once per configuration; nullptr when it cannot
    // be loaded.
    const recording::CLapData* ConditionFor(const recording::CLapData& lap);

    SHistogramConfig config_;
    bool configured_ = false;
    std::unique_ptr<model::CLapChannelLoader> ownLoader_;
    std::map<std::tuple<std::filesystem::path, int, std::string>, std::unique_ptr<recording::CLapData>>
        conditions_;
};

}  // namespace kestomir::histogram
