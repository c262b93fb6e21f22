#include "scene/repair/square_ends.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/route_ends.hpp"
#include "scene/repair/run_index.hpp"

namespace borvane::scene::reroute {

namespace {

using patterns::BoxIndex;
using patterns::NodeMap;

// How far from the corner an end moved round it lands.
constexpr double kCornerInset = 12;
// The shortest leg left between a moved end and the next bend, so an arrow
// head has room.
constexpr double kMinLeg = 8;

// The route and the box with x and y swapped, so that a north or south side
// can be handled as a west or east one.
void turn(std::vector<Point>& pts, Aabb& box) {
  for (Point& p : pts) std::swap(p.first, p.second);
  box = {box.min_y, box.min_x, box.max_y, box.max_x};
}

// The route squared at its first point, which lies on the east side of `box`
// (`east`) or on the west side; none when the first leg does not run along
// that side or cannot be squared.
std::optional<std::vector<Point>> squared_on_vertical_side(std::vector<Point> pts, const Aabb& box, bool east) {
  const Point p0 = pts[0], p1 = pts[1];
  if (std::abs(p0.first - p1.first) >= 0.5 || std::abs(p0.second - p1.second) < 0.5) return std::nullopt;
  // A two-point route would drag its other end along.
  if (pts.size() < 3) return std::nullopt;
  // An end at a corner whose leg leaves the side at once meets the other
  // side square already.
  const double along = std::min(std::max(p0.second, p1.second), box.max_y) -
                       std::max(std::min(p0.second, p1.second), box.min_y);
  if (along < 1) return std::nullopt;
  const double outward = east ? 1 : -1;
  if (box.min_y <= p1.second && p1.second <= box.max_y) {
    // The leg stays on the side: the route starts where it turns away, when
    // it turns away from the box.
    if ((pts[2].first - p1.first) * outward < kMinLeg) return std::nullopt;
    pts.erase(pts.begin());
    return pts;
  }
  const double corner_y = p1.second > box.max_y ? box.max_y : box.min_y;
  if (std::abs(p1.second - corner_y) < kMinLeg) return std::nullopt;
  const double inset = std::min(kCornerInset, (box.max_x - box.min_x) / 2);
  const double x = p0.first - outward * inset;
  pts[0] = {x, corner_y};
  pts[1].first = x;
  return pts;
}

// The route squared at its first point on `node`, or none.
std::optional<std::vector<Point>> squared_start(std::vector<Point> pts, const SceneNode& node) {
  Aabb box = box_of(node);
  const PortSide side = nearest_side(node, pts.front());
  const bool turned = side == PortSide::North || side == PortSide::South;
  if (turned) turn(pts, box);
  auto squared = squared_on_vertical_side(std::move(pts), box, side == PortSide::East || side == PortSide::South);
  if (squared && turned) turn(*squared, box);
  return squared;
}

std::optional<std::vector<Point>> squared_end(std::vector<Point> pts, const SceneNode& node) {
  std::reverse(pts.begin(), pts.end());
  auto squared = squared_start(std::move(pts), node);
  if (squared) std::reverse(squared->begin(), squared->end());
  return squared;
}

}  // namespace

std::size_t square_route_ends(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, Tracks tracks) {
  const NodeMap map = patterns::node_map(nodes);
  const BoxIndex boxes(nodes);
  patterns::RunIndex runs(edges);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    SceneEdge& e = edges[i];
    if (e.points.size() < 3) continue;
    const auto boxes_of = patterns::end_boxes(map, e);
    if (!boxes_of) continue;
    const SceneNode& source = boxes_of->source;
    const SceneNode& target = boxes_of->target;
    // A route between a box and its own descendant runs inside the outer
    // box, meeting its border from within: left as it is.
    const Ends ends = ends_of(source, target);
    if (ends.source_holds || ends.target_holds) continue;
    bool moved = false;
    for (bool at_start : {true, false}) {
      auto squared = at_start ? squared_start(e.points, source) : squared_end(e.points, target);
      if (!squared || patterns::path_stabs_endpoints(*squared, source, target) ||
          patterns::newly_foreign(e, *squared, map, &boxes) ||
          (tracks == Tracks::KeepApart && runs.shares_track(*squared, i)))
        continue;
      runs.replace(i, e.points, *squared);
      e.points = std::move(*squared);
      moved = true;
    }
    changed += moved ? 1 : 0;
  }
  return changed;
}

}  // namespace borvane::scene::reroute
