#include "scene/repair/straighten.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "scene/geom/polyline.hpp"
#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/foreign_reroute.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/route_ends.hpp"

namespace borvane::scene::reroute {

namespace {

using patterns::BoxIndex;
using patterns::NodeMap;

// Kept between a new route and any box it does not belong to.
constexpr double kClearance = 6;
// The shortest first or last leg, so an arrow head has room.
constexpr double kMinLeg = 12;
// Routes with this many bends or more are tried afresh on the lanes.
constexpr std::size_t kWindingBends = 4;
// What one bend is worth in length when a fresh route is weighed.
constexpr double kBendCost = 40;
// How much longer a square shape may be than a route along a box border.
constexpr double kHugDetour = 2 * kBendCost;

bool horizontal(PortSide heading) { return heading == PortSide::East || heading == PortSide::West; }

// +1 when the heading moves towards larger coordinates, else -1.
double sign_of(PortSide heading) { return heading == PortSide::East || heading == PortSide::South ? 1 : -1; }

// Whether moving from a to b along the heading's axis goes the heading's way
// by at least `least`.
bool goes(PortSide heading, double a, double b, double least) { return (b - a) * sign_of(heading) >= least; }

std::size_t bends_of(const std::vector<Point>& route) {
  std::size_t bends = 0;
  for (std::size_t i = 1; i + 1 < route.size(); ++i) {
    const Point a = route[i - 1], b = route[i], c = route[i + 1];
    const bool straight = (std::abs(a.first - b.first) < 0.5 && std::abs(b.first - c.first) < 0.5) ||
                          (std::abs(a.second - b.second) < 0.5 && std::abs(b.second - c.second) < 0.5);
    bends += straight ? 0 : 1;
  }
  return bends;
}

// The simple shapes from s (leaving along `out`) to t (arriving along `in`):
// straight, an L, or a Z whose middle leg lies on one of `middles`.
std::vector<std::vector<Point>> shapes(Point s, PortSide out, Point t, PortSide in, const std::vector<double>& middles) {
  std::vector<std::vector<Point>> found;
  const auto [sx, sy] = s;
  const auto [tx, ty] = t;
  if (horizontal(out) && horizontal(in)) {
    if (out == in && std::abs(sy - ty) < 0.5 && goes(out, sx, tx, 2 * kMinLeg)) found.push_back({s, {tx, sy}});
    for (double mx : middles)
      if (goes(out, sx, mx, kMinLeg) && goes(in, mx, tx, kMinLeg)) found.push_back({s, {mx, sy}, {mx, ty}, t});
  } else if (!horizontal(out) && !horizontal(in)) {
    if (out == in && std::abs(sx - tx) < 0.5 && goes(out, sy, ty, 2 * kMinLeg)) found.push_back({s, {sx, ty}});
    for (double my : middles)
      if (goes(out, sy, my, kMinLeg) && goes(in, my, ty, kMinLeg)) found.push_back({s, {sx, my}, {tx, my}, t});
  } else if (horizontal(out)) {
    if (goes(out, sx, tx, kMinLeg) && goes(in, sy, ty, kMinLeg)) found.push_back({s, {tx, sy}, t});
  } else if (goes(out, sy, ty, kMinLeg) && goes(in, sx, tx, kMinLeg)) {
    found.push_back({s, {sx, ty}, t});
  }
  return found;
}

// Where a Z may put its middle leg: halfway, or on a line the route already
// uses (a lane the routing found free).
std::vector<double> middles_of(const std::vector<Point>& route, Point s, Point t, bool across_x) {
  std::vector<double> out{across_x ? (s.first + t.first) / 2 : (s.second + t.second) / 2};
  for (const Point& p : route) out.push_back(across_x ? p.first : p.second);
  return out;
}

// A route end: where it meets its box and the side it lies on.
struct End {
  Point at;
  PortSide side;
};

// The ends a new route may use on a box: the current one, then the middle of
// every side.
std::vector<End> ends_on(const SceneNode& box, Point current) {
  std::vector<End> out{{current, nearest_side(box, current)}};
  for (int k = 0; k < 4; ++k) out.push_back({side_middle(box, static_cast<PortSide>(k)), static_cast<PortSide>(k)});
  return out;
}

// Ends on facing sides of two boxes that overlap across: one straight run
// at the middle of the overlap, for boxes side by side or one above the
// other.
std::optional<std::pair<End, End>> facing_ends(const SceneNode& a, const SceneNode& b) {
  const double lo_y = std::max(a.y, b.y) + kMinLeg, hi_y = std::min(a.y + a.h, b.y + b.h) - kMinLeg;
  if (lo_y <= hi_y) {
    const double y = (lo_y + hi_y) / 2;
    if (a.x + a.w <= b.x) return std::pair<End, End>{{{a.x + a.w, y}, PortSide::East}, {{b.x, y}, PortSide::West}};
    if (b.x + b.w <= a.x) return std::pair<End, End>{{{a.x, y}, PortSide::West}, {{b.x + b.w, y}, PortSide::East}};
  }
  const double lo_x = std::max(a.x, b.x) + kMinLeg, hi_x = std::min(a.x + a.w, b.x + b.w) - kMinLeg;
  if (lo_x <= hi_x) {
    const double x = (lo_x + hi_x) / 2;
    if (a.y + a.h <= b.y) return std::pair<End, End>{{{x, a.y + a.h}, PortSide::South}, {{x, b.y}, PortSide::North}};
    if (b.y + b.h <= a.y) return std::pair<End, End>{{{x, a.y}, PortSide::North}, {{x, b.y + b.h}, PortSide::South}};
  }
  return std::nullopt;
}

// A route that still winds is routed afresh on the lanes between the boxes;
// the new one is taken when it has fewer bends, costs less counting each
// bend as kBendCost of length, and crosses no box it does not belong to.
bool simpler_on_lanes(SceneEdge& e, const SceneNode& source, const SceneNode& target,
                      const std::unordered_set<std::string_view>& own, FreshRoutes& fresh, const BoxIndex& plain) {
  auto route = fresh.route(e, source, target, own);
  if (!route) return false;
  const std::size_t bends = bends_of(e.points), fewer = bends_of(*route);
  const double cost = patterns::route_length(e.points) + kBendCost * static_cast<double>(bends);
  const double new_cost = patterns::route_length(*route) + kBendCost * static_cast<double>(fewer);
  if (fewer >= bends || new_cost >= cost || plain.foreign_count(*route, own) > 0) return false;
  e.points = std::move(*route);
  return true;
}

// One edge between two boxes, with what the steps below need to know of it.
struct Straightening {
  SceneEdge& e;
  const SceneNode& source;
  const SceneNode& target;
  const std::unordered_set<std::string_view>& own;
  Ends ends;
  const BoxIndex& boxes;  // grown by the clearance
};

// Cuts the detours out of the route: loops, spikes and steps off a line the
// route comes back to; true when it changed.
bool cut_detours(const Straightening& s) {
  std::vector<Point> cut = cut_loops(s.e.points, [&](Point a, Point b) {
    const std::vector<Point> bridge{a, b};
    return !s.boxes.crosses_foreign(bridge, s.own) &&
           !patterns::path_stabs_endpoints(bridge, s.source, s.target, s.ends.source_holds, s.ends.target_holds);
  });
  if (cut.size() >= s.e.points.size()) return false;
  s.e.points = std::move(cut);
  return true;
}

// Whether the first leg of the route runs along the side of `box` that the
// route starts on, rather than leaving it.
bool starts_along_border(const std::vector<Point>& route, const SceneNode& box) {
  const Point a = route[0], b = route[1];
  const bool vertical_leg = std::abs(a.first - b.first) < 0.5 && std::abs(a.second - b.second) >= 0.5;
  const bool horizontal_leg = std::abs(a.second - b.second) < 0.5 && std::abs(a.first - b.first) >= 0.5;
  return horizontal(nearest_side(box, a)) ? vertical_leg : horizontal_leg;
}

bool hugs_an_end_box(const std::vector<Point>& route, const SceneNode& source, const SceneNode& target) {
  const std::vector<Point> reversed(route.rbegin(), route.rend());
  return starts_along_border(route, source) || starts_along_border(reversed, target);
}

// Replaces the route by the straight run, L or Z with the fewest bends (then
// the shortest) that is no longer, keeps clear of foreign boxes and stabs
// neither end box; true when it changed. A route running along the border of
// an end box takes the simplest shape even with more bends, and up to
// kHugDetour longer: every shape here leaves and meets its boxes square.
bool simplest_shape(const Straightening& s, bool hugging) {
  const std::vector<Point>& route = s.e.points;
  const double length = patterns::route_length(route) + (hugging ? kHugDetour : 0);
  std::optional<std::vector<Point>> best;
  std::size_t best_bends = hugging ? std::numeric_limits<std::size_t>::max() : bends_of(route);
  double best_length = length;
  const auto consider = [&](std::vector<Point> shape) {
    const std::size_t b = bends_of(shape);
    const double l = patterns::route_length(shape);
    if (b > best_bends || (b == best_bends && l >= best_length) || l > length) return;
    if (s.boxes.crosses_foreign(shape, s.own) || patterns::path_stabs_endpoints(shape, s.source, s.target)) return;
    best = std::move(shape);
    best_bends = b;
    best_length = l;
  };
  if (auto facing = facing_ends(s.source, s.target)) consider({facing->first.at, facing->second.at});
  for (const End& a : ends_on(s.source, route.front())) {
    for (const End& b : ends_on(s.target, route.back())) {
      const PortSide in = opposite(b.side);
      for (std::vector<Point>& shape : shapes(a.at, a.side, b.at, in, middles_of(route, a.at, b.at, horizontal(a.side))))
        consider(std::move(shape));
    }
  }
  if (!best) return false;
  s.e.points = std::move(*best);
  return true;
}

}  // namespace

std::size_t straighten_routes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  const NodeMap map = patterns::node_map(nodes);
  const BoxIndex boxes(nodes, kClearance);
  const BoxIndex plain(nodes);
  FreshRoutes fresh(nodes, map, plain);
  std::size_t changed = 0;
  for (SceneEdge& e : edges) {
    if (e.points.size() < 3) continue;
    const auto ends_of_edge = patterns::end_boxes(map, e);
    if (!ends_of_edge) continue;
    const SceneNode& source = ends_of_edge->source;
    const SceneNode& target = ends_of_edge->target;
    const std::unordered_set<std::string_view> own = patterns::own_boxes(map, source, target);
    const Straightening s{e, source, target, own, ends_of(source, target), boxes};
    bool changed_here = cut_detours(s);
    // A route between a box and its own descendant runs inside the outer box;
    // the shapes below leave and enter boxes from outside.
    const bool hugging = hugs_an_end_box(e.points, source, target);
    if (!s.ends.source_holds && !s.ends.target_holds && (bends_of(e.points) > 1 || hugging)) {
      changed_here = simplest_shape(s, hugging) || changed_here;
      if (bends_of(e.points) >= kWindingBends && simpler_on_lanes(e, source, target, own, fresh, plain))
        changed_here = true;
    }
    changed += changed_here ? 1 : 0;
  }
  return changed;
}

}  // namespace borvane::scene::reroute
