#pragma once
// The last resort against routes through boxes they do not belong to: after
// repair and the route patterns, an edge whose route still crosses a box
// that is neither one of its ends nor an ancestor of one is routed afresh
// with the port-to-port router, keeping both route ends where they are and
// treating every such box near the two ends as an obstacle. The new route
// replaces the old one only when it crosses fewer of those boxes.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::reroute {

// Reroutes the edges in place; returns how many routes changed.
std::size_t reroute_off_foreign_boxes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene::reroute
