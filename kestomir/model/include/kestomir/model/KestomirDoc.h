#pragma once
// The base of every chart document: the lap channels it holds, the track / acquisition / lap / channel
// tree with its lookups, the active lap, and loading channels of laps from recordings and moving them to
// other laps. Derived documents (time and space history, histogram, XY) override the virtual slots.
//
// Headless: messages go through the user-interaction seam, views are told to redraw through CDocumentView.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestomir/model/AcquisitionObj.h"
#include "kestomir/model/ChannelColourMap.h"
#include "kestomir/model/ChannelObj.h"
#include "kestomir/model/DocumentView.h"
#include "kestomir/model/LapChannelLoader.h"
#include "kestomir/model/LapObj.h"
#include "kestomir/model/TrackObj.h"
#include "recording/DataFile.h"
#include "recording/LapData.h"

namespace common {
class IUserInteraction;
}

namespace kestomir::model {

// Movements of MoveToLap and GotoLap.
inline constexpr int kMoveAbsolute = 0;  // the argument is the lap id
inline constexpr int kMoveRelative = 1;  // -1 previous, +1 next
inline constexpr int kMoveBest = 2;      // the fastest lap

class CKestomirDoc {
  public:
    CKestomirDoc(CChannelColourMap& colours, common::IUserInteraction& ui);
    virtual ~CKestomirDoc();
    CKestomirDoc(const CKestomirDoc&) = delete;
    CKestomirDoc& operator=(const CKestomirDoc&) = delete;

    // Slots, in their order.
    virtual void BeforeLoad(recording::CDataFile& file);
    virtual void AfterLoad(recording::CDataFile& file);
    // One channel of one lap; name is a long name, "@" + a stored function or an expression. withDistance
    // asks for the distance array too (every document but the XY chart).
    virtual std::unique_ptr<recording::CLapData> OnLoadLap(recording::CDataFile& file, int lapId,
                                                           const std::string& name, bool withDistance);
    virtual bool IsChannelCompatible(recording::CDataFile& file, const std::string& name);
    virtual void MoveToLap(CLapObj* lap, int movement, int argument);
    virtual void SetActiveLap(CLapObj* lap);
    // Takes the lap channel into the tree and the channel list; nullptr when it cannot be added.
    virtual recording::CLapData* AddLapChannel(std::unique_ptr<recording::CLapData> lap, bool redraw);

    // Loads, colours and adds one channel of one lap; nullptr (after the message) on failure.
    recording::CLapData* LoadChannelFromFile(recording::CDataFile& file, int lapId, const std::string& name);
    // The laps and channels chosen in the File Manager. Refused with a message when a chosen lap has no
    // ticks; every lap that loads a channel becomes the active lap in turn. Each loaded channel is shown in
    // view when one is given. False when nothing was loaded.
    bool LoadSelection(recording::CDataFile& file, const std::vector<int>& lapIds,
                       const std::vector<std::string>& names, CDocumentView* view = nullptr);
    // Reloads the channels of a view for another lap, each by the name it was loaded with and keeping its key
    // and colours; the old lap channels go when no other view shows them.
    void GotoLap(CDocumentView& view, int movement, int argument);
    // Removes a lap channel from views, tree and list. A lap node whose first channel goes points at its next
    // one; a node left empty goes, and so do empty acquisitions and tracks.
    bool RemoveLapChannel(const recording::CLapData* lap);

    // The active lap, or nullptr after showing "GetActiveLap returned false".
    CLapObj* RequireActiveLap();
    CLapObj* ActiveLap() const { return activeLap_; }

    // Lookups.
    CLapObj* LapNodeOf(const recording::CLapData* lap) const;
    CChannelObj* ChannelNodeOf(const recording::CLapData* lap) const;
    CAcquisitionObj* AcquisitionOf(const CLapObj* lap) const;
    CTrackObj* Track(const std::string& place) const;  // by Place, any letter case
    const std::map<std::string, std::unique_ptr<CTrackObj>>& Tracks() const { return tracks_; }
    const std::vector<std::unique_ptr<recording::CLapData>>& LapChannels() const { return lapChannels_; }
    // The name a lap channel was loaded with.
    std::string LoadName(const recording::CLapData* lap) const;

    // Views: the document owns them; windows hold pointers for their lifetime.
    CDocumentView& AddView();
    void RemoveView(const CDocumentView* view);
    const std::vector<std::unique_ptr<CDocumentView>>& Views() const { return views_; }
    void MarkViewsForRedraw();
    void RedrawViews();

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    CChannelColourMap& Colours() { return colours_; }
    // Where stored functions, inline formulas and distances come from (the program's loader, shared by
    // every document). Without one the document loads recorded channels only, without distance.
    void SetChannelLoader(CLapChannelLoader* loader) { loader_ = loader; }
    CLapChannelLoader* ChannelLoader() const { return loader_; }
    // How a missing speed channel is met when loading with distance: reported (once per load) by default.
    virtual CLapChannelLoader::EDistance DistanceMode() const {
        return CLapChannelLoader::EDistance::Reported;
    }

  protected:
    common::IUserInteraction& Ui() { return ui_; }

  private:
    // The lap id a movement leads to from currentId, or -1 when the movement is unknown (after the message).
    int TargetLapId(recording::CDataFile& file, int currentId, int movement, int argument, bool byPosition);
    // Frames one load for the loader: nested loads are part of the outermost one.
    class CLoadScope;

    CLapChannelLoader* loader_ = nullptr;
    int loadDepth_ = 0;

    CChannelColourMap& colours_;
    common::IUserInteraction& ui_;
    std::string title_;
    std::vector<std::unique_ptr<recording::CLapData>> lapChannels_;
    std::map<std::string, std::unique_ptr<CTrackObj>> tracks_;
    std::unordered_map<const recording::CLapData*, CLapObj*> lapNodeOf_;
    std::unordered_map<const recording::CLapData*, CChannelObj*> channelNodeOf_;
    std::unordered_map<const CLapObj*, CAcquisitionObj*> acquisitionOf_;
    std::unordered_map<const recording::CLapData*, std::string> loadNames_;
    std::vector<std::unique_ptr<CDocumentView>> views_;
    CLapObj* activeLap_ = nullptr;
};

// Upper case of an 8-bit (Latin-1) text, whatever the locale: the identity of a track.
std::string UpperLatin1(const std::string& text);

}  // namespace kestomir::model
