#pragma once
// One recording session, identified by its whole header byte for byte (two copies of a file are one).
#include "kestomir/model/ObjectNode.h"
#include "recording/Format.h"

namespace kestomir::model {

class CAcquisitionObj final : public CObjectNode {
  public:
    explicit CAcquisitionObj(const recording::FileHeaderBytes& header)
        : CObjectNode(ENodeKind::Acquisition), header_(header) {}
    const recording::FileHeaderBytes& Header() const { return header_; }

  private:
    recording::FileHeaderBytes header_;
};

}  // namespace kestomir::model
