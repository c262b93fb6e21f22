#pragma once
// The boxes a route may not cross: every box of the scene except the edge's
// own ends and their ancestors. The pattern steps use it so that a reshaped
// route never runs through a box it did not cross before.
#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "scene/geom/box_tree.hpp"
#include "scene/geom/collision.hpp"
#include "scene/repair/patterns.hpp"

namespace borvane::scene::patterns {

// The boxes a route of an edge may cross: its own ends and their ancestors.
inline std::unordered_set<std::string_view> own_boxes(const NodeMap& nodes, const SceneNode& f, const SceneNode& t) {
  std::unordered_set<std::string_view> own;
  for (const SceneNode* n : {&f, &t}) {
    while (n && own.insert(n->id).second) {
      if (!n->parent_id) break;
      auto it = nodes.find(*n->parent_id);
      n = it == nodes.end() ? nullptr : it->second;
    }
  }
  return own;
}

// The boxes of the scene, indexed for the test whether a new route crosses a
// box it does not belong to; with a margin, whether it comes closer than that.
class BoxIndex {
 public:
  explicit BoxIndex(std::span<const SceneNode> nodes, double margin = 0) : nodes_(nodes) {
    std::vector<Aabb> boxes;
    boxes.reserve(nodes.size());
    for (const SceneNode& n : nodes) boxes.push_back(Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(margin));
    boxes_ = std::move(boxes);
    tree_ = BoxTree(boxes_);
  }

  // Whether a segment of the route runs through a box outside `own`.
  bool crosses_foreign(std::span<const Point> route, const std::unordered_set<std::string_view>& own) const {
    return foreign_count(route, own, 1) > 0;
  }

  // How many boxes outside `own` the route runs through, counting up to
  // `enough`.
  std::size_t foreign_count(std::span<const Point> route, const std::unordered_set<std::string_view>& own,
                            std::size_t enough = static_cast<std::size_t>(-1)) const {
    return foreign_hits(route, own, enough).size();
  }

  // The boxes outside `own` the route runs through, up to `enough` of them.
  std::vector<Aabb> foreign_boxes(std::span<const Point> route, const std::unordered_set<std::string_view>& own) const {
    std::vector<Aabb> out;
    for (std::size_t k : foreign_hits(route, own, static_cast<std::size_t>(-1))) out.push_back(boxes_[k]);
    return out;
  }

 private:
  std::vector<std::size_t> foreign_hits(std::span<const Point> route, const std::unordered_set<std::string_view>& own,
                                        std::size_t enough) const {
    std::vector<std::size_t> found;
    // Own boxes met so far: a frame around the route is met by every
    // segment, and comparing numbers is cheaper than looking its id up each
    // time. The id is looked up only for a box the segment runs through, the
    // cheaper test first.
    std::vector<std::size_t> owned;
    for (std::size_t i = 0; i + 1 < route.size() && found.size() < enough; ++i) {
      const Point a = route[i], b = route[i + 1];
      Aabb span{std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
                std::max(a.second, b.second)};
      tree_.any_meeting(span, [&](std::size_t k) {
        if (std::find(owned.begin(), owned.end(), k) != owned.end() ||
            std::find(found.begin(), found.end(), k) != found.end())
          return false;
        if (!segment_hits_aabb(boxes_[k], a.first, a.second, b.first, b.second)) return false;
        if (own.contains(nodes_[k].id)) {
          owned.push_back(k);
          return false;
        }
        found.push_back(k);
        return found.size() >= enough;
      });
    }
    return found;
  }

  std::span<const SceneNode> nodes_;
  std::vector<Aabb> boxes_;
  BoxTree tree_;
};

// A replacement must not be worse than the route it replaces in the way a
// reader notices most: crossing a box the edge does not belong to.
struct ForeignBoxes {
  const BoxIndex& boxes;
  const std::unordered_set<std::string_view>& own;
  bool worse(std::span<const Point> candidate, std::span<const Point> route) const {
    // A candidate that crosses no such box is never worse; only one that
    // does is compared with the route (the usual case is a clean candidate).
    if (!boxes.crosses_foreign(candidate, own)) return false;
    std::size_t before = boxes.foreign_count(route, own);
    return boxes.foreign_count(candidate, own, before + 1) > before;
  }
};

// Whether moving an edge's route to `moved` makes it cross a box it did not
// cross before. Without an index, or without both end boxes, nothing counts.
inline bool newly_foreign(const SceneEdge& edge, std::span<const Point> moved, const NodeMap& nodes,
                          const BoxIndex* boxes) {
  if (!boxes) return false;
  auto f = nodes.find(edge.from), t = nodes.find(edge.to);
  if (f == nodes.end() || t == nodes.end()) return false;
  return ForeignBoxes{*boxes, own_boxes(nodes, *f->second, *t->second)}.worse(moved, edge.points);
}

}  // namespace borvane::scene::patterns
