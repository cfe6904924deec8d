#pragma once
// One lap channel in the tree; the document owns the lap channel itself.
#include "kestomir/model/ObjectNode.h"
#include "recording/LapData.h"

namespace kestomir::model {

class CChannelObj final : public CObjectNode {
  public:
    explicit CChannelObj(recording::CLapData* lap) : CObjectNode(ENodeKind::Channel), lap_(lap) {}
    recording::CLapData* LapChannel() const { return lap_; }

  private:
    recording::CLapData* lap_;
};

}  // namespace kestomir::model
