#pragma once
// A static tree of boxes for the question "which boxes does this segment
// meet": each node holds the bounding box of the boxes below it, split at
// the median along the longer side, so a query visits each box at most once
// and skips whole regions at a time. Unlike a uniform grid it costs no more
// for a long segment or a large box (the frame of a big system) than for
// short ones.
#include <cstdint>
#include <span>
#include <vector>

#include "scene/geom/aabb.hpp"

namespace borvane::scene {

class BoxTree {
 public:
  BoxTree() = default;
  explicit BoxTree(std::span<const Aabb> boxes);

  // Calls visit(index) for every box whose extent meets the query box
  // (borders included), each once, until visit returns true; tells whether
  // it did.
  template <class Visit>
  bool any_meeting(const Aabb& query, Visit&& visit) const;

 private:
  struct Node {
    Aabb bounds;
    std::uint32_t first = 0;  // leaf: range of `order_`; inner: index of the left child
    std::uint32_t count = 0;  // boxes of a leaf; 0 for an inner node (right child follows the left subtree)
    std::uint32_t right = 0;  // inner node: index of the right child
  };

  std::uint32_t build(std::uint32_t first, std::uint32_t count);

  std::vector<Aabb> boxes_;
  std::vector<std::uint32_t> order_;
  std::vector<Node> nodes_;
};

inline bool meets(const Aabb& a, const Aabb& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

template <class Visit>
bool BoxTree::any_meeting(const Aabb& query, Visit&& visit) const {
  if (nodes_.empty()) return false;
  std::uint32_t stack[64];
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    if (!meets(node.bounds, query)) continue;
    if (node.count > 0) {
      for (std::uint32_t k = node.first; k < node.first + node.count; ++k)
        if (meets(boxes_[order_[k]], query) && visit(static_cast<std::size_t>(order_[k]))) return true;
      continue;
    }
    stack[top++] = node.right;
    stack[top++] = node.first;
  }
  return false;
}

}  // namespace borvane::scene
