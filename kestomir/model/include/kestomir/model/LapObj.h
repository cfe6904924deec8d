#pragma once
// One lap of an acquisition. Its first lap channel names the recording (base path) and lap that moves to
// another lap start from; it always points at one of the lap's own channels.
#include <cstdint>

#include "kestomir/model/ObjectNode.h"
#include "recording/LapData.h"

namespace kestomir::model {

class CLapObj final : public CObjectNode {
  public:
    CLapObj(int lapId, std::int32_t ticks) : CObjectNode(ENodeKind::Lap), lapId_(lapId), ticks_(ticks) {}
    int LapId() const { return lapId_; }
    std::int32_t Ticks() const { return ticks_; }
    recording::CLapData* FirstLapChannel() const { return first_; }
    void SetFirstLapChannel(recording::CLapData* lap) { first_ = lap; }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

  private:
    int lapId_;
    std::int32_t ticks_;
    recording::CLapData* first_ = nullptr;
    bool active_ = false;
};

}  // namespace kestomir::model
