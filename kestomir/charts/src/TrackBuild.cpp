/*
 * Rebuilds a track layout from one lap of a recording: it checks the lap and the speed channel,
 * resolves the lateral G as a channel or through the loader, loads speed, and fills a copy of the
 * caller's track with the recording's place, source path, header and channel names before
 * rebuilding its points. The copy replaces the caller's track only when the rebuild succeeds, so
 * every failure leaves the track as it was. A failure comes back as a result code with a message;
 * success returns a default-constructed STrackBuild.
 */
#include "kestomir/charts/TrackBuild.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "common/Latin1.h"
#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"

namespace kestomir::charts {

namespace {

// Byte-wise upper case; the cast to unsigned char keeps bytes above 127 from reaching toupper as
// negative values.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A channel by long name, else by ID, in any letter case; -1 when neither.
int FindChannel(const recording::CDataFile& file, const std::string& name) {
    const int index = file.GetChannelIndexByLongName(name);
    return index >= 0 ? index : file.GetChannelIndexById(name);
}

STrackBuild Failed(ETrackBuild result, std::string error) { return {result, std::move(error)}; }

}  // namespace

STrackBuild RebuildTrackFromLap(CTrack& track, recording::CDataFile& file, int lapId,
                                const std::string& lateralG, model::CLapChannelLoader& loader,
                                common::IUserInteraction* ui, const std::vector<std::string>& speedAliases) {
    if (file.FindLapIndex(lapId) < 0)
        return Failed(ETrackBuild::NoLap, "There is no lap " + std::to_string(lapId));
    const int speedIndex = file.FindSpeedChannel(speedAliases);
    if (speedIndex < 0) return Failed(ETrackBuild::NoSpeed, model::kNoSpeedChannel);

    // '@' always goes to the loader. '#name' first tries the text after the mark as a channel and
    // falls back to the loader with the whole text, mark included. Unmarked text must name a
    // channel: "#LatG" finds channel LatG, while "#LatG*2" reaches the loader.
    const bool marked = !lateralG.empty() && (lateralG.front() == '@' || lateralG.front() == '#');
    const int channelIndex = !marked ? FindChannel(file, lateralG)
                                     : (lateralG.front() == '#' ? FindChannel(file, lateralG.substr(1)) : -1);
    std::unique_ptr<recording::CLapData> lateral;
    if (channelIndex >= 0) {
        lateral = file.LoadLapChannelByIndex(lapId, channelIndex);
    } else if (!marked) {
        return Failed(ETrackBuild::NoLateralG, "There is no lateral G channel \"" +
                                                   common::Latin1ToUtf8(lateralG) + "\" (long name or ID)");
    } else {
        loader.BeginLoad();
        lateral = loader.Load(file, lapId, lateralG, model::CLapChannelLoader::EDistance::None, ui);
        if (!lateral) return Failed(ETrackBuild::LoaderFailed, loader.LastError());
        // A gap has no turn to give: the car goes straight on there.
        for (float& v : lateral->values)
            if (std::isnan(v)) v = 0.0f;
    }
    const std::unique_ptr<recording::CLapData> speed = file.LoadLapChannelByIndex(lapId, speedIndex);
    // A non-empty file error counts as a failure even when both loads returned data.
    if (!speed || !lateral || !file.LastError().empty())
        return Failed(ETrackBuild::NotRead,
                      file.LastError().empty() ? "Cannot load the lap's channels" : file.LastError());

    // Work on a copy so that a failed Rebuild leaves the caller's track unchanged.
    CTrack built = track;
    built.trackName = Upper(recording::DecodeFileHeader(file.Header()).place);
    // The header path without its extension, e.g. "lap.hdr" becomes "lap".
    built.source = std::filesystem::path(file.HeaderPath()).replace_extension().string();
    built.header = file.Header();
    built.lapId = static_cast<std::int16_t>(lapId);
    // A marked expression is stored as typed, so a later rebuild repeats it; an unmarked one
    // stores the found channel's long name, even when an ID was given.
    built.lateralG = marked ? lateralG : lateral->descriptor.longName;
    built.speed = speed->descriptor.longName;
    if (!built.Rebuild({lateral->values.data(), lateral->Count()}, {speed->values.data(), speed->Count()}))
        return Failed(ETrackBuild::NoValues,
                      "Lap " + std::to_string(lapId) + " has no values to build a track from");
    track = std::move(built);
    return {};
}

}  // namespace kestomir::charts
