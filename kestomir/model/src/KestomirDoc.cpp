/*
 * Holds the loaded lap channels and arranges them in a tree of track, acquisition, lap and channel
 * nodes. The document owns every CLapData in lapChannels_ and keeps reverse maps from channel to
 * lap node, channel to channel node, and lap node to acquisition. Loading runs through
 * LoadChannelFromFile, then OnLoadLap, then AddLapChannel, wrapped between BeforeLoad and
 * AfterLoad. CLoadScope starts the loader only on the outermost nested load. Moving between laps
 * (MoveToLap, GotoLap) reopens the recording, reloads each shown channel on the target lap, and
 * frees a replaced channel when no other view still shows it. Removing a channel prunes every node
 * it leaves empty, up to the track.
 */
#include "kestomir/model/KestomirDoc.h"

#include <algorithm>

#include "common/UserInteraction.h"

namespace kestomir::model {

using recording::CDataFile;
using recording::CLapData;

// Uppercases ASCII letters and the Latin-1 lowercase range 0xE0–0xFE by subtracting 0x20, except
// 0xF7. Any other byte, including 0xFF and 0xDF, is kept as it is.
std::string UpperLatin1(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) ch = static_cast<char>(c - 0x20);
    }
    return out;
}

CKestomirDoc::CKestomirDoc(CChannelColourMap& colours, common::IUserInteraction& ui)
    : colours_(colours), ui_(ui) {}

CKestomirDoc::~CKestomirDoc() = default;

// BeforeLoad and AfterLoad must pair up: each caller calls BeforeLoad only after its early
// returns, so a busy state is never left open.
void CKestomirDoc::BeforeLoad(CDataFile&) { ui_.BeginBusy(); }

void CKestomirDoc::AfterLoad(CDataFile&) {
    ui_.EndBusy();
    MarkViewsForRedraw();
    RedrawViews();
}

class CKestomirDoc::CLoadScope {
  public:
    explicit CLoadScope(CKestomirDoc& doc) : doc_(doc) {
        // Only the outermost scope calls BeginLoad. For example, GotoLap holds a scope while
        // OnLoadLap opens another, so the depth goes 0 to 1 to 2 and BeginLoad runs once.
        if (doc_.loadDepth_++ == 0 && doc_.loader_ != nullptr) doc_.loader_->BeginLoad();
    }
    ~CLoadScope() { --doc_.loadDepth_; }
    CLoadScope(const CLoadScope&) = delete;
    CLoadScope& operator=(const CLoadScope&) = delete;

  private:
    CKestomirDoc& doc_;
};

// With a loader, the distance mode is used only when withDistance is set. Without one, names
// starting with '@' or '#' and empty names give null; other names load straight from the file.
std::unique_ptr<CLapData> CKestomirDoc::OnLoadLap(CDataFile& file, int lapId, const std::string& name,
                                                  bool withDistance) {
    if (loader_ != nullptr) {
        const CLoadScope scope(*this);
        return loader_->Load(file, lapId, name,
                             withDistance ? DistanceMode() : CLapChannelLoader::EDistance::None, &ui_);
    }
    // Without the program's loader there are no stores to compute math channels from.
    if (name.empty() || name.front() == '@' || name.front() == '#') return nullptr;
    return file.LoadLapChannelByName(lapId, name);
}

bool CKestomirDoc::IsChannelCompatible(CDataFile&, const std::string&) { return true; }

// Turns a movement into a lap id, where -1 means there is no such lap.
int CKestomirDoc::TargetLapId(CDataFile& file, int currentId, int movement, int argument, bool byPosition) {
    switch (movement) {
        case kMoveAbsolute:
            return argument;
        case kMoveRelative: {
            // By id, the argument is added to the current id. By position, the lap table order
            // decides. For example, current position 2 with argument -1 gives the id of the lap at
            // position 1.
            if (!byPosition) return currentId + argument;
            const int position = file.FindLapIndex(currentId);
            // An unknown current id leaves the lap where it is rather than failing.
            if (position < 0) return currentId;
            const int target = position + argument;
            if (target < 0 || target >= file.LapCount()) return -1;
            return file.Laps()[static_cast<std::size_t>(target)].LapId();
        }
        case kMoveBest: {
            const int fastest = file.GetFastestLap();
            // The fastest-lap value is shifted by one to form an id; a negative value means there
            // is no fastest lap.
            return fastest < 0 ? -1 : fastest + 1;
        }
        default:
            ui_.Message("Trying to move lap but movement type not specified", "Error", common::EButtons::Ok,
                        common::EIcon::Error);
            return currentId;
    }
}

void CKestomirDoc::MoveToLap(CLapObj* lap, int movement, int argument) {
    // The lap node's first channel supplies the file path, so a lap node without channels cannot
    // move.
    if (lap == nullptr || lap->FirstLapChannel() == nullptr) {
        ui_.Message("MoveToLap pLapObj was false", "Info", common::EButtons::Ok, common::EIcon::Information);
        return;
    }
    CDataFile file(nullptr);
    if (!file.Open(lap->FirstLapChannel()->basePath, true) || !file.LoadLapTable()) {
        ui_.Message("MoveToLap dataFile.Open() failed", "Info", common::EButtons::Ok,
                    common::EIcon::Information);
        return;
    }
    // The range check below treats lap ids as 1 to LapCount, computed by id (byPosition false).
    // Each view's GotoLap then recomputes its own target by position.
    const bool known = movement == kMoveAbsolute || movement == kMoveRelative || movement == kMoveBest;
    const int target = TargetLapId(file, lap->LapId(), movement, argument, false);
    // A target equal to the lap shown still reloads: the view comes back to the file's values on one lap.
    // An unknown movement keeps the lap as it is (after its message), without a reload that would say it
    // again.
    if (known && target >= 1 && target <= file.LapCount()) {
        // Every view that shows this lap moves; the views are collected first, as reloading changes the tree.
        std::vector<CDocumentView*> moving;
        for (const auto& view : views_) {
            const CLapData* shown = view->LapChannel();
            if (shown != nullptr && LapNodeOf(shown) == lap) moving.push_back(view.get());
        }
        // This is read before the reload, because removing the lap's last channel clears
        // activeLap_ and can destroy the lap node.
        const bool wasActive = lap == activeLap_;
        CLapObj* moved = nullptr;
        for (CDocumentView* view : moving) {
            GotoLap(*view, movement, argument);
            // moved ends as the lap node of the last view that reloaded successfully, and becomes
            // the active lap when the old lap was active.
            if (view->LapChannel() != nullptr) moved = LapNodeOf(view->LapChannel());
        }
        if (wasActive && moved != nullptr) SetActiveLap(moved);
    }
    MarkViewsForRedraw();
    RedrawViews();
}

void CKestomirDoc::GotoLap(CDocumentView& view, int movement, int argument) {
    const CLapData* current = view.LapChannel();
    if (current == nullptr) return;
    // Any failure before BeforeLoad only reports or returns, so the view keeps its channels
    // unchanged.
    CDataFile file(&ui_);
    if (!file.Open(current->basePath, true) || !file.LoadLapTable()) {
        ui_.Message("Failed to open file", "Error", common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    const int target = TargetLapId(file, current->lapId, movement, argument, true);
    if (target < 0 || file.FindLapIndex(target) < 0) {
        ui_.Message("Error in GotoLap()", "Error", common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    if (!file.LoadChannelTable()) return;
    const CLoadScope scope(*this);
    BeforeLoad(file);
    // A copy, because SetChannels below replaces the view's own list.
    const std::vector<CLapData*> old = view.Channels();
    std::vector<CLapData*> shown;
    std::vector<CLapData*> replaced;
    std::vector<std::string> reloadedNames;
    for (CLapData* channel : old) {
        const std::string key = channel->key;
        // The load name, not the key, is used for reloading and for duplicate detection, since a
        // reload keeps the old key on a channel loaded under another name.
        const std::string name = LoadName(channel);
        // A view showing a channel on several laps shows it once on the target lap.
        if (std::find(reloadedNames.begin(), reloadedNames.end(), name) != reloadedNames.end()) {
            replaced.push_back(channel);
            continue;
        }
        CLapData* fresh = LoadChannelFromFile(file, target, name);
        if (fresh == nullptr) {
            ui_.Message("newLapChannelData not OK for " + key, "Info", common::EButtons::Ok,
                        common::EIcon::Error);
            // A channel that fails to reload stays shown on its old lap and is not freed.
            shown.push_back(channel);
            continue;
        }
        reloadedNames.push_back(name);
        // The key and both colours carry over, so the view looks the same on the new lap.
        fresh->key = key;
        fresh->colour = channel->colour;
        fresh->secondColour = channel->secondColour;
        shown.push_back(fresh);
        replaced.push_back(channel);
    }
    // The reloaded channels come first, so the first one reloaded is the view's lap channel.
    std::stable_partition(shown.begin(), shown.end(), [&](CLapData* c) {
        return std::find(replaced.begin(), replaced.end(), c) == replaced.end();
    });
    view.SetChannels(std::move(shown));
    for (CLapData* channel : replaced) {
        // A replaced channel that another view still shows stays owned by the document; only
        // channels no view shows are removed.
        const bool elsewhere = std::any_of(views_.begin(), views_.end(), [&](const auto& v) {
            return v.get() != &view && v->Shows(channel);
        });
        if (!elsewhere) RemoveLapChannel(channel);
    }
    AfterLoad(file);
}

void CKestomirDoc::SetActiveLap(CLapObj* lap) {
    // Clears the flag on the previous lap first, so at most one lap node is marked active through
    // this method.
    if (activeLap_ != nullptr) activeLap_->SetActive(false);
    activeLap_ = lap;
    if (activeLap_ != nullptr) activeLap_->SetActive(true);
}

CLapObj* CKestomirDoc::RequireActiveLap() {
    // The message is shown, but null is still returned, so callers must check the result.
    if (activeLap_ == nullptr)
        ui_.Message("GetActiveLap returned false", "Error", common::EButtons::Ok, common::EIcon::Error);
    return activeLap_;
}

CLapData* CKestomirDoc::AddLapChannel(std::unique_ptr<CLapData> lap, bool redraw) {
    if (!lap) return nullptr;
    // Tracks are keyed by the uppercased place, so places that differ only in letter case share
    // one track node.
    const std::string place = UpperLatin1(recording::DecodeFileHeader(lap->header).place);
    auto& track = tracks_[place];
    if (!track) track = std::make_unique<CTrackObj>(place, lap->header);

    CAcquisitionObj* acquisition = nullptr;
    for (const auto& child : track->Children()) {
        auto* a = static_cast<CAcquisitionObj*>(child.get());
        // An acquisition is matched by exact header equality, and a lap within it by lap id; a
        // missing node is created and attached to its parent.
        if (a->Header() == lap->header) acquisition = a;
    }
    if (acquisition == nullptr)
        acquisition =
            static_cast<CAcquisitionObj*>(&track->Add(std::make_unique<CAcquisitionObj>(lap->header)));

    CLapObj* lapNode = nullptr;
    for (const auto& child : acquisition->Children()) {
        auto* l = static_cast<CLapObj*>(child.get());
        if (l->LapId() == lap->lapId) lapNode = l;
    }
    if (lapNode == nullptr) {
        lapNode =
            static_cast<CLapObj*>(&acquisition->Add(std::make_unique<CLapObj>(lap->lapId, lap->lapTicks)));
        acquisitionOf_[lapNode] = acquisition;
    }
    CLapData* raw = lap.get();
    // The first channel added to an empty lap node becomes its first lap channel, which MoveToLap
    // later uses to find the file.
    if (lapNode->Children().empty()) lapNode->SetFirstLapChannel(raw);
    auto* channelNode = static_cast<CChannelObj*>(&lapNode->Add(std::make_unique<CChannelObj>(raw)));
    lapNodeOf_[raw] = lapNode;
    channelNodeOf_[raw] = channelNode;
    // The document takes ownership here; the returned raw pointer stays valid until
    // RemoveLapChannel erases it.
    lapChannels_.push_back(std::move(lap));
    if (redraw) MarkViewsForRedraw();
    return raw;
}

CLapData* CKestomirDoc::LoadChannelFromFile(CDataFile& file, int lapId, const std::string& name) {
    if (!file.LoadLapTable() || !file.LoadChannelTable()) return nullptr;
    if (!IsChannelCompatible(file, name)) {
        ui_.Message("LoadChannelFromFile channel not compatible?", "Error", common::EButtons::Ok,
                    common::EIcon::Error);
        return nullptr;
    }
    std::unique_ptr<CLapData> lap = OnLoadLap(file, lapId, name, true);
    if (!lap) {
        ui_.Message("LoadChannelFromFile failed calling OnLoadLap", "Error", common::EButtons::Ok,
                    common::EIcon::Error);
        return nullptr;
    }
    // The colour comes from the shared colour map by channel key, and the lap id is forced to the
    // requested one, whatever the loader set.
    lap->colour = colours_.ColourFor(lap->key);
    lap->lapId = lapId;
    CLapData* added = AddLapChannel(std::move(lap), false);
    // The requested name is recorded because GotoLap later reloads by it; LoadName falls back to
    // the key for channels added without one.
    if (added != nullptr) loadNames_[added] = name;
    return added;
}

bool CKestomirDoc::LoadSelection(CDataFile& file, const std::vector<int>& lapIds,
                                 const std::vector<std::string>& names, CDocumentView* view) {
    if (!file.LoadLapTable()) return false;
    for (const int id : lapIds) {
        const int position = file.FindLapIndex(id);
        // All requested laps are checked before anything loads, so one zero-length lap refuses the
        // whole selection. Ids missing from the table skip this check and simply load nothing
        // later.
        if (position >= 0 && file.Laps()[static_cast<std::size_t>(position)].ticks == 0) {
            ui_.Message("Cannot open file with lap length of zero!", "Error", common::EButtons::Ok,
                        common::EIcon::Error);
            return false;
        }
    }
    const CLoadScope scope(*this);
    BeforeLoad(file);
    bool any = false;
    for (const int id : lapIds) {
        for (const std::string& name : names) {
            CLapData* lap = LoadChannelFromFile(file, id, name);
            if (lap == nullptr) continue;
            any = true;
            if (view != nullptr) view->AddChannel(lap);
            // Each loaded channel makes its lap active, so the last lap that loads ends up active.
            SetActiveLap(LapNodeOf(lap));
        }
    }
    AfterLoad(file);
    return any;
}

bool CKestomirDoc::RemoveLapChannel(const CLapData* lap) {
    const auto owned =
        std::find_if(lapChannels_.begin(), lapChannels_.end(), [&](const auto& p) { return p.get() == lap; });
    // Returns false for a channel the document does not own, and changes nothing in that case.
    if (owned == lapChannels_.end()) return false;
    // Views drop the pointer before the data is freed at the end.
    for (const auto& view : views_) view->RemoveChannel(lap);

    CLapObj* lapNode = LapNodeOf(lap);
    CChannelObj* channelNode = ChannelNodeOf(lap);
    lapNodeOf_.erase(lap);
    channelNodeOf_.erase(lap);
    loadNames_.erase(lap);
    if (lapNode != nullptr && channelNode != nullptr) {
        lapNode->Remove(channelNode);
        // When the removed channel was the lap's first lap channel, the next remaining child takes
        // its place, or null if none remain.
        if (lapNode->FirstLapChannel() == lap) {
            lapNode->SetFirstLapChannel(
                lapNode->Children().empty()
                    ? nullptr
                    : static_cast<CChannelObj*>(lapNode->Children().front().get())->LapChannel());
        }
        // Empty nodes are pruned upward: a lap with no channels leaves its acquisition, an empty
        // acquisition leaves its track, and an empty track is erased from tracks_, which destroys
        // it.
        if (lapNode->Children().empty()) {
            if (activeLap_ == lapNode) activeLap_ = nullptr;
            CAcquisitionObj* acquisition = AcquisitionOf(lapNode);
            acquisitionOf_.erase(lapNode);
            if (acquisition != nullptr) {
                acquisition->Remove(lapNode);
                if (acquisition->Children().empty()) {
                    auto* track = static_cast<CTrackObj*>(acquisition->Parent());
                    if (track != nullptr) {
                        track->Remove(acquisition);
                        if (track->Children().empty()) tracks_.erase(track->PlaceKey());
                    }
                }
            }
        }
    }
    // The data is freed last, so the pointer stays valid while views and nodes drop their
    // references to it.
    lapChannels_.erase(owned);
    return true;
}

CLapObj* CKestomirDoc::LapNodeOf(const CLapData* lap) const {
    const auto it = lapNodeOf_.find(lap);
    return it == lapNodeOf_.end() ? nullptr : it->second;
}

CChannelObj* CKestomirDoc::ChannelNodeOf(const CLapData* lap) const {
    const auto it = channelNodeOf_.find(lap);
    return it == channelNodeOf_.end() ? nullptr : it->second;
}

CAcquisitionObj* CKestomirDoc::AcquisitionOf(const CLapObj* lap) const {
    const auto it = acquisitionOf_.find(lap);
    return it == acquisitionOf_.end() ? nullptr : it->second;
}

CTrackObj* CKestomirDoc::Track(const std::string& place) const {
    // Lookup uppercases the place the same way AddLapChannel does, so the letter case of the
    // argument does not matter.
    const auto it = tracks_.find(UpperLatin1(place));
    return it == tracks_.end() ? nullptr : it->second.get();
}

std::string CKestomirDoc::LoadName(const CLapData* lap) const {
    const auto it = loadNames_.find(lap);
    return it == loadNames_.end() ? lap->key : it->second;
}

CDocumentView& CKestomirDoc::AddView() {
    views_.push_back(std::make_unique<CDocumentView>());
    return *views_.back();
}

void CKestomirDoc::RemoveView(const CDocumentView* view) {
    // The view is destroyed here; pointers to it held elsewhere become invalid.
    std::erase_if(views_, [&](const auto& v) { return v.get() == view; });
}

void CKestomirDoc::MarkViewsForRedraw() {
    for (const auto& view : views_) view->MarkForRedraw();
}

void CKestomirDoc::RedrawViews() {
    // Only views marked since their last redraw are drawn, so MarkViewsForRedraw must come first
    // to force a full redraw.
    for (const auto& view : views_)
        if (view->NeedsRedraw()) view->Redraw();
}

}  // namespace kestomir::model
