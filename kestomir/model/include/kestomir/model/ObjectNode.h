#pragma once
// A node of the track / acquisition / lap / channel tree that the values window shows. Each node owns its
// children; the kind codes are the ones stored programs know.
#include <memory>
#include <vector>

namespace kestomir::model {

enum class ENodeKind { Track = 1, Acquisition = 2, Lap = 4, Channel = 8 };

class CObjectNode {
  public:
    explicit CObjectNode(ENodeKind kind) : kind_(kind) {}
    virtual ~CObjectNode() = default;
    CObjectNode(const CObjectNode&) = delete;
    CObjectNode& operator=(const CObjectNode&) = delete;

    ENodeKind Kind() const { return kind_; }
    CObjectNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<CObjectNode>>& Children() const { return children_; }

    CObjectNode& Add(std::unique_ptr<CObjectNode> child) {
        child->parent_ = this;
        children_.push_back(std::move(child));
        return *children_.back();
    }
    // Destroys the child; false when it is not a child of this node.
    bool Remove(const CObjectNode* child) {
        for (auto it = children_.begin(); it != children_.end(); ++it) {
            if (it->get() != child) continue;
            children_.erase(it);
            return true;
        }
        return false;
    }

  private:
    ENodeKind kind_;
    CObjectNode* parent_ = nullptr;
    std::vector<std::unique_ptr<CObjectNode>> children_;
};

}  // namespace kestomir::model
