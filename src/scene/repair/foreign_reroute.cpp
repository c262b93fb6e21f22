#include "scene/repair/foreign_reroute.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/route_ends.hpp"
#include "scene/route/lane_router.hpp"

namespace borvane::scene::reroute {

namespace {

using patterns::BoxIndex;
using patterns::NodeMap;

constexpr double kClearance = 6;
constexpr double kBendCost = 40;
// Tries with the boxes a route still runs through added as obstacles.
constexpr int kAttempts = 3;
// How far around the two end boxes obstacles are gathered. Beyond this the
// router would only find a longer way round; the result is checked against
// every box anyway.
constexpr double kReach = 480;

LaneEnd lane_end(const SceneNode& box, Point p, bool holds_other, bool is_source) {
  return {p, heading_at(nearest_side(box, p), holds_other, is_source)};
}

Children children_of(std::span<const SceneNode> nodes, const NodeMap& map) {
  Children out;
  for (const SceneNode& n : nodes) {
    std::string_view parent = n.parent_id && map.contains(*n.parent_id) ? std::string_view(*n.parent_id) : "";
    out[parent].push_back(&n);
  }
  return out;
}

// The obstacles of one edge: the boxes outside `own` whose parent is one of
// `own` (or the top level) and that lie within reach of the two ends. A
// foreign box inside another foreign box is covered by the outer one.
std::vector<Aabb> obstacles(const Children& children, const std::unordered_set<std::string_view>& own,
                            const Aabb& region) {
  std::vector<Aabb> out;
  const auto gather = [&](std::string_view parent) {
    auto it = children.find(parent);
    if (it == children.end()) return;
    for (const SceneNode* c : it->second) {
      if (own.contains(c->id)) continue;
      const Aabb b = box_of(*c);
      if (meets(b, region)) out.push_back(b);
    }
  };
  gather("");
  for (std::string_view id : own) gather(id);
  return out;
}

double bends_and_length(const std::vector<Point>& route) {
  double total = 0;
  for (std::size_t i = 1; i < route.size(); ++i)
    total += std::abs(route[i].first - route[i - 1].first) + std::abs(route[i].second - route[i - 1].second);
  return total + kBendCost * static_cast<double>(route.size());
}

// When the route's own ends are shut in, the best route between the middles
// of any two sides of the end boxes.
std::optional<std::vector<Point>> best_between_side_middles(const SceneNode& source, const SceneNode& target,
                                                            const Ends& ends, std::span<const Aabb> blocked) {
  std::optional<std::vector<Point>> best;
  for (int fs = 0; fs < 4; ++fs) {
    for (int ts = 0; ts < 4; ++ts) {
      const PortSide a = static_cast<PortSide>(fs), b = static_cast<PortSide>(ts);
      auto route = route_on_lanes({side_middle(source, a), heading_at(a, ends.source_holds, true)},
                                  {side_middle(target, b), heading_at(b, ends.target_holds, false)}, blocked);
      if (route && (!best || bends_and_length(*route) < bends_and_length(*best))) best = std::move(route);
    }
  }
  return best;
}

}  // namespace

FreshRoutes::FreshRoutes(std::span<const SceneNode> nodes, const NodeMap& map, const BoxIndex& boxes)
    : nodes_(nodes), map_(map), boxes_(boxes) {}

std::optional<std::vector<Point>> FreshRoutes::route(const SceneEdge& e, const SceneNode& source,
                                                     const SceneNode& target,
                                                     const std::unordered_set<std::string_view>& own) {
  if (!children_) children_ = children_of(nodes_, map_);
  const Ends ends = ends_of(source, target);
  const Aabb a = box_of(source), b = box_of(target);
  const Aabb region = united(a, b);
  std::vector<Aabb> blocked = obstacles(*children_, own, region.expanded(kReach));
  for (Aabb& box : blocked) box = box.expanded(kClearance);
  // The route may not run through its own end boxes either, except an end
  // that holds the other one.
  if (!ends.source_holds) blocked.push_back(a);
  if (!ends.target_holds) blocked.push_back(b);

  // Boxes beyond the reach that the new route runs through join the
  // obstacles for another try.
  std::optional<std::vector<Point>> route;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    route = route_on_lanes(lane_end(source, e.points.front(), ends.source_holds, true),
                           lane_end(target, e.points.back(), ends.target_holds, false), blocked);
    if (!route) route = best_between_side_middles(source, target, ends, blocked);
    if (!route) break;
    const std::vector<Aabb> missed = boxes_.foreign_boxes(*route, own);
    if (missed.empty()) break;
    for (const Aabb& box : missed) blocked.push_back(box.expanded(kClearance));
  }
  if (!route || route->size() < 2) return std::nullopt;
  return route;
}

std::size_t reroute_off_foreign_boxes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  const NodeMap map = patterns::node_map(nodes);
  const BoxIndex boxes(nodes);
  FreshRoutes fresh(nodes, map, boxes);
  std::size_t changed = 0;
  for (SceneEdge& e : edges) {
    if (e.points.size() < 2) continue;
    const auto ends = patterns::end_boxes(map, e);
    if (!ends) continue;
    const std::unordered_set<std::string_view> own = patterns::own_boxes(map, ends->source, ends->target);
    const std::size_t before = boxes.foreign_count(e.points, own);
    if (before == 0) continue;
    auto route = fresh.route(e, ends->source, ends->target, own);
    if (!route || boxes.foreign_count(*route, own, before) >= before) continue;
    e.points = std::move(*route);
    ++changed;
  }
  return changed;
}

}  // namespace borvane::scene::reroute
