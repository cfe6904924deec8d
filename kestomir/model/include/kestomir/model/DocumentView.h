#pragma once
// What one window of a document shows: its lap channels in order, the first being the view's lap channel
// (the lap that moves start from). Headless: the window that draws it sets onRedraw and is told when the
// document marks it for redraw; chart windows replace the plain list window without changing this seam.
#include <algorithm>
#include <functional>
#include <vector>

#include "recording/LapData.h"

namespace kestomir::model {

class CDocumentView {
  public:
    const std::vector<recording::CLapData*>& Channels() const { return channels_; }
    recording::CLapData* LapChannel() const { return channels_.empty() ? nullptr : channels_.front(); }
    bool Shows(const recording::CLapData* lap) const {
        return std::find(channels_.begin(), channels_.end(), lap) != channels_.end();
    }
    void AddChannel(recording::CLapData* lap) {
        if (!Shows(lap)) channels_.push_back(lap);
    }
    void SetChannels(std::vector<recording::CLapData*> channels) { channels_ = std::move(channels); }
    void RemoveChannel(const recording::CLapData* lap) { std::erase(channels_, lap); }

    void MarkForRedraw() { redraw_ = true; }
    bool NeedsRedraw() const { return redraw_; }
    // Called by the document after marking; the window repaints and clears the mark.
    void Redraw() {
        if (onRedraw) onRedraw();
        redraw_ = false;
    }
    std::function<void()> onRedraw;

  private:
    std::vector<recording::CLapData*> channels_;
    bool redraw_ = false;
};

}  // namespace kestomir::model
