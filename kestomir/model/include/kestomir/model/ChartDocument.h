#pragma once
// A chart document of one of the four kinds. Until the charts themselves exist its windows list the laps and
// channels it holds; the chart kinds derive from it and override the document's slots.
#include "kestomir/model/ChartKind.h"
#include "kestomir/model/DesktopFile.h"
#include "kestomir/model/KestomirDoc.h"

namespace kestomir::model {

class CChartDocument : public CKestomirDoc {
  public:
    CChartDocument(EChartKind kind, CChannelColourMap& colours, common::IUserInteraction& ui)
        : CKestomirDoc(colours, ui), kind_(kind) {}
    EChartKind Kind() const { return kind_; }
    bool Parallel() const { return parallel_; }
    void SetParallel(bool on) { parallel_ = on; }
    // Whether one of its lap channels comes from the recording.
    bool ShowsRecording(const std::filesystem::path& basePath) const;
    // The laps loaded, each with the names its channels were loaded with, in loading order.
    std::vector<SLoadedLap> LoadedLaps() const;
    // What a desktop file keeps of the document; the window rectangles come from the windows. A kind that
    // keeps more of its own (the histogram's configuration) adds it.
    virtual SDesktopDocument DesktopRecord() const;

    // The XY chart takes the channel alone; every other kind with its distance.
    std::unique_ptr<recording::CLapData> OnLoadLap(recording::CDataFile& file, int lapId,
                                                   const std::string& name, bool withDistance) override {
        return CKestomirDoc::OnLoadLap(file, lapId, name, withDistance && kind_ != EChartKind::XY);
    }
    // Only a chart drawn against distance has nothing to show without a speed channel, so only it says
    // so; the others take the distance when there is one.
    CLapChannelLoader::EDistance DistanceMode() const override {
        return kind_ == EChartKind::SpaceHistory ? CLapChannelLoader::EDistance::Reported
                                                 : CLapChannelLoader::EDistance::Quiet;
    }

  private:
    EChartKind kind_;
    bool parallel_ = false;
};

}  // namespace kestomir::model
