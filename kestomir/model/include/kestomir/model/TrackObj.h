#pragma once
// A place: every acquisition recorded there, whatever its file, hangs under one track node.
#include <string>

#include "kestomir/model/ObjectNode.h"
#include "recording/Format.h"

namespace kestomir::model {

class CTrackObj final : public CObjectNode {
  public:
    CTrackObj(std::string placeKey, const recording::FileHeaderBytes& header)
        : CObjectNode(ENodeKind::Track), placeKey_(std::move(placeKey)), header_(header) {}
    // The Place text in upper case.
    const std::string& PlaceKey() const { return placeKey_; }
    const recording::FileHeaderBytes& Header() const { return header_; }

  private:
    std::string placeKey_;
    recording::FileHeaderBytes header_;
};

}  // namespace kestomir::model
