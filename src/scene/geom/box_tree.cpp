/*
 * Builds a bounding-box hierarchy over a copy of the boxes. order_ starts as the identity list of
 * box indices and is reordered in place, so each node covers a contiguous slice of it. Nodes are
 * appended depth-first: leaves hold at most four boxes, and larger nodes split at the median box
 * centre along their longer side.
 */
#include "scene/geom/box_tree.hpp"

#include <algorithm>
#include <numeric>

namespace borvane::scene {

namespace {

constexpr std::uint32_t kLeafSize = 4;

// order must not be empty; build always passes at least one index.
Aabb bounds_of(std::span<const Aabb> boxes, std::span<const std::uint32_t> order) {
  Aabb b = boxes[order.front()];
  for (std::uint32_t i : order) b = united(b, boxes[i]);
  return b;
}

}  // namespace

BoxTree::BoxTree(std::span<const Aabb> boxes) : boxes_(boxes.begin(), boxes.end()), order_(boxes.size()) {
  std::iota(order_.begin(), order_.end(), std::uint32_t{0});
  if (boxes_.empty()) return;
  nodes_.reserve(2 * boxes_.size() / kLeafSize + 2);
  build(0, static_cast<std::uint32_t>(boxes_.size()));
}

std::uint32_t BoxTree::build(std::uint32_t first, std::uint32_t count) {
  const std::uint32_t index = static_cast<std::uint32_t>(nodes_.size());
  const std::span<std::uint32_t> part(order_.data() + first, count);
  nodes_.push_back({bounds_of(boxes_, part), first, count, 0});
  if (count <= kLeafSize) return index;
  // Split at the median of the box centres along the longer side.
  const Aabb& b = nodes_[index].bounds;
  const bool along_x = b.max_x - b.min_x >= b.max_y - b.min_y;
  const auto centre = [&](std::uint32_t i) {
    // min + max is twice the centre, which orders boxes the same way without dividing.
    return along_x ? boxes_[i].min_x + boxes_[i].max_x : boxes_[i].min_y + boxes_[i].max_y;
  };
  const std::uint32_t half = count / 2;
  std::nth_element(part.begin(), part.begin() + half, part.end(),
                   [&](std::uint32_t a, std::uint32_t c) { return centre(a) < centre(c) || (centre(a) == centre(c) && a < c); });
  // The left child is always node index + 1, since it is appended next.
  const std::uint32_t left = build(first, half);
  const std::uint32_t right = build(first + half, count - half);
  // An inner node stores its children's node indices, and count 0 marks it as inner because a leaf
  // always holds at least one box. These fields are written through the index after the recursion,
  // because appending nodes can move the vector.
  nodes_[index].first = left;
  nodes_[index].count = 0;
  nodes_[index].right = right;
  return index;
}

}  // namespace borvane::scene
