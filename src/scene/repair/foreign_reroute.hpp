#pragma once
// The last resort against routes through boxes they do not belong to: after
// repair and the route patterns, an edge whose route still crosses a box
// that is neither one of its ends nor an ancestor of one is routed afresh on
// the lanes between boxes, keeping both route ends where they are and
// treating every such box near the two ends as an obstacle. The new route
// replaces the old one only when it crosses fewer of those boxes.
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/records.hpp"
#include "scene/repair/foreign_boxes.hpp"

namespace borvane::scene::reroute {

// The children of every box, by parent id ("" for the top-level boxes).
using Children = std::unordered_map<std::string_view, std::vector<const SceneNode*>>;

// Fresh routes on the lanes between the boxes of one scene.
class FreshRoutes {
 public:
  FreshRoutes(std::span<const SceneNode> nodes, const patterns::NodeMap& map, const patterns::BoxIndex& boxes);

  // A route from the edge's first point to its last that keeps clear of the
  // boxes it does not belong to (`own` are its ends and their ancestors)
  // where a few tries find one, else the last try; none when the ends are
  // shut in.
  std::optional<std::vector<Point>> route(const SceneEdge& e, const SceneNode& source, const SceneNode& target,
                                          const std::unordered_set<std::string_view>& own);

 private:
  std::span<const SceneNode> nodes_;
  const patterns::NodeMap& map_;
  const patterns::BoxIndex& boxes_;
  std::optional<Children> children_;  // built on the first route asked for
};

// Reroutes the edges in place; returns how many routes changed.
std::size_t reroute_off_foreign_boxes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene::reroute
