#pragma once
// What the route builders of the nested view share: the scene nodes by id,
// the ports of every box, the set of ports already taken, and the result of
// one builder.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/records.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene {

using NodeMap = std::unordered_map<std::string_view, const SceneNode*>;
using PortLists = std::unordered_map<std::string_view, std::vector<Port>>;
using TakenPorts = std::unordered_set<std::string>;
// The boxes of every parent in node order; the top-level boxes under the
// virtual root (the empty id).
using ChildIndex = std::unordered_map<std::string_view, std::vector<const SceneNode*>>;

// A routed connection: the ports at its two ends and the points between.
struct RouteResult {
  Port from;
  Port to;
  std::vector<Point> points;
};

// What the builders of one relationship read and share.
struct RouteContext {
  const NodeMap& nodes;
  PortLists& ports;
  std::span<const SceneNode> node_list;
  TakenPorts& taken;
  std::size_t lane = 0;
  std::string_view common_ancestor;  // of the relationship's two boxes
  const ChildIndex* children = nullptr;  // when set, looked up instead of scanning the node list
};

// Lane k as a signed multiple of the lane spacing: 0, +1, -1, +2, -2, ...
inline double lane_offset(std::size_t lane) {
  if (lane == 0) return 0;
  if (lane % 2 == 1) return static_cast<double>(lane / 2 + 1);
  return -static_cast<double>(lane / 2);
}

inline const SceneNode* node_in(const NodeMap& nodes, std::string_view id) {
  auto it = nodes.find(id);
  return it == nodes.end() ? nullptr : it->second;
}

inline double centre_x(const SceneNode& n) { return n.x + n.w / 2; }
inline double centre_y(const SceneNode& n) { return n.y + n.h / 2; }
inline double right_of(const SceneNode& n) { return n.x + n.w; }
inline double bottom_of(const SceneNode& n) { return n.y + n.h; }

}  // namespace borvane::scene
