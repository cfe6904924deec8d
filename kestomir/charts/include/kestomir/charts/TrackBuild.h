#pragma once
// A layout rebuilt from one lap of a recording, as the Build Track dialog and the command-line tool both
// rebuild it: the speed channel the recording's search finds, and the lateral G named as a layout names it.
#include <string>
#include <vector>

#include "kestomir/charts/Track.h"

namespace common {
class IUserInteraction;
}

namespace recording {
class CDataFile;
}

namespace kestomir::model {
class CLapChannelLoader;
}

namespace kestomir::charts {

enum class ETrackBuild {
    Built,
    NoLap,         // the recording has no such lap
    NoSpeed,       // the recording has no speed channel
    NoLateralG,    // a plain name that no channel has
    LoaderFailed,  // the loader's message on a stored function or a formula, shown on ui when one was given
    NotRead,       // a channel could not be read
    NoValues       // the lap has no values
};

struct STrackBuild {
    ETrackBuild result = ETrackBuild::Built;
    std::string error;  // UTF-8; empty when built
    bool Built() const { return result == ETrackBuild::Built; }
};

// lateralG (Latin-1) is "@NAME" or "#FORMULA", loaded through the loader as every math channel is (one
// load: the stores are read again), or a channel's long name or ID. A formula that is exactly a channel's
// long name or ID is that channel: layouts keep long names with blanks after the "#", which a formula
// would need in quotes. The file is open with its tables read.
// Built: the track takes the lap's place (upper case) as its name, the source, header and lap id, the
// channel names (lateralG as given when marked, else the channel's long name) and the rebuilt points.
// Otherwise the track is unchanged. The speed channel is the one with the ID "SPEED" or, failing that, the
// first of the configured speed-channel aliases that names a channel, as the distance takes it.
STrackBuild RebuildTrackFromLap(CTrack& track, recording::CDataFile& file, int lapId,
                                const std::string& lateralG, model::CLapChannelLoader& loader,
                                common::IUserInteraction* ui,
                                const std::vector<std::string>& speedAliases = {});

}  // namespace kestomir::charts
