/*
 * Builds rail and channel geometry for bus routing, and the routes that run on it. Rails are
 * worked out for each rail-carrying box into maps keyed by box id. route_ancestor_on_rail and
 * route_cross_on_rails take ports through take_westish and take_sideish, which mark them in the
 * caller's TakenPorts set, so earlier calls claim ports first. Each route is built as a list of
 * corner points and passed through clean_polyline, and the cross and neighbour routes also go
 * through ensure_orthogonal_poly. neighbor_attach_points and route_neighbor_channel use the same
 * side-by-side and stacked tests, so the attach points agree with the channel chosen.
 */
#include "scene/route/bus.hpp"

#include <algorithm>
#include <cmath>

#include "scene/geom/polyline.hpp"

namespace borvane::scene::bus {

namespace {

// Left rails sit at x minus this and right rails at x plus width plus this, so a 200-wide box at x
// 100 has rails at 60 and 340.
constexpr double kRailOffset = 40;   // rails stand this far outside the frame
constexpr double kRailTopMax = 48;   // a rail starts at most this far below the top
constexpr double kRailBottomPad = 8;
constexpr double kMinRailLength = 8;
constexpr double kLaneStep = 10;     // lanes on a rail and in a neighbour channel
constexpr double kChannelLane = 14;  // lanes in the channel between two top frames
// Smallest gap used when centring a channel, so boxes that touch or overlap still get a channel 4
// units past the first box's edge.
constexpr double kMinChannelGap = 8;
// Neighbours this far apart or more get no attach points.
constexpr double kNeighbourReach = 220;
// Coordinates closer than this count as equal in near, clean_polyline, climb and
// route_cross_on_rails.
constexpr double kTolerance = 0.5;
constexpr double kWestProbe = 10;  // the point left of a box a west port faces

// The rail starts a quarter of the box height down, capped at 48, and ends 8 above the bottom but
// never less than 8 below its start: a box at y 0 of height 100 gives 25 to 92, and one of height
// 8 gives 2 to 10, past its bottom.
BusRail rail_of(const SceneNode& n, double x) {
  double y0 = n.y + std::min(n.h / 4, kRailTopMax);
  double y1 = std::max(n.y + n.h - kRailBottomPad, y0 + kMinRailLength);
  return {x, y0, y1};
}

// One rail per rail-carrying node, at the x that x_of picks; on a duplicate id emplace keeps the
// first rail.
template <class XOf>
RailMap allocate(std::span<const SceneNode> nodes, XOf x_of) {
  RailMap rails;
  for (const SceneNode& n : nodes)
    if (carries_rails(n)) rails.emplace(n.id, rail_of(n, x_of(n)));
  return rails;
}

// Strictly within 0.5, so points exactly 0.5 apart count as different.
bool near(double a, double b) { return std::abs(a - b) < kTolerance; }

// The rail of a box in the map, shifted outwards by the lane when asked.
std::optional<BusRail> rail_in(const RailMap& rails, std::string_view id, double shift) {
  auto it = rails.find(id);
  if (it == rails.end()) return std::nullopt;
  BusRail rail = it->second;
  rail.x += shift;
  return rail;
}

// Climbs from c along the rails of the chain's boxes, appending the bends.
void climb(std::vector<Point>& points, Point& c, const std::vector<BusRail>& rails) {
  // For each rail in order, a horizontal step onto the rail's x and then a vertical step into its
  // y range, each added only when it moves past the tolerance: from c at (100, 50) onto a rail at
  // x 60 running from 80 to 200 this adds (60, 50) and (60, 80) and leaves c at the second.
  for (const BusRail& rail : rails) {
    if (std::abs(c.first - rail.x) > kTolerance) points.emplace_back(rail.x, c.second);
    double y = clamp_y(rail.y0, rail.y1, c.second);
    if (std::abs(c.second - y) > kTolerance) points.emplace_back(rail.x, y);
    c = {rail.x, y};
  }
}

}  // namespace

// A group of any kind counts here, unlike rail_box in the highway router, which needs a Container
// or a grouped SoftwareSystem or Component.
bool carries_rails(const SceneNode& node) {
  return node.group || node.kind == ElementKind::Container || node.kind == ElementKind::SoftwareSystem;
}

RailMap allocate_left_buses(std::span<const SceneNode> nodes) {
  return allocate(nodes, [](const SceneNode& n) { return n.x - kRailOffset; });
}

RailMap allocate_right_buses(std::span<const SceneNode> nodes) {
  return allocate(nodes, [](const SceneNode& n) { return n.x + n.w + kRailOffset; });
}

// clamp_y(108, 92, v) gives 100 for any v; std::clamp is undefined when lo exceeds hi, hence the
// check first.
double clamp_y(double lo, double hi, double v) {
  if (lo > hi) return (lo + hi) / 2;  // a box too low for the range: its middle
  return std::clamp(v, lo, hi);
}

std::optional<Port> take_westish(PortLists& ports, const SceneNode& node, TakenPorts& taken, double y) {
  auto list = ports.find(node.id);
  if (list == ports.end() || list->second.empty()) return std::nullopt;
  const std::vector<Port>& candidates = list->second;
  const Port* port = pick_port_avoiding(std::span<const Port>(candidates), PortSide::West, taken, y);
  // No free west port near y: ask which side faces a point 10 left of the box at height y, and aim
  // for the position along_side gives for that point.
  if (!port) {
    PortSide side = facing_side(centre_x(node), centre_y(node), node.x - kWestProbe, y);
    double target = along_side(side, node.x - kWestProbe, y);
    port = pick_port_avoiding(std::span<const Port>(candidates), side, taken, target);
  }
  // With every candidate taken the first port is reused even though taken, so a node with any
  // ports always yields one.
  if (!port) port = &candidates.front();
  taken.insert(port->id);
  return *port;
}

std::optional<Port> take_sideish(PortLists& ports, const SceneNode& node, bool is_left, TakenPorts& taken, double y) {
  auto list = ports.find(node.id);
  if (list == ports.end() || list->second.empty()) return std::nullopt;
  const Port* port =
      pick_port_avoiding(std::span<const Port>(list->second), is_left ? PortSide::West : PortSide::East, taken, y);
  // The fallback take_westish searches the west side again before the facing side, so with is_left
  // the west side is tried twice.
  if (!port) return take_westish(ports, node, taken, y);
  taken.insert(port->id);
  return *port;
}

std::vector<Point> clean_polyline(std::span<const Point> points) {
  std::vector<Point> out;
  for (const Point& p : points) {
    if (!out.empty() && near(p.first, out.back().first) && near(p.second, out.back().second)) continue;
    out.push_back(p);
    // Drops the middle of the last three points while all three share a vertical or horizontal
    // line and the middle lies between the others; repeating lets one removal expose the next.
    // (0,0),(5,0),(10,0) becomes (0,0),(10,0), while (0,0),(10,0),(5,0) keeps 10 as a back-track
    // tip.
    while (out.size() >= 3) {
      const Point a = out[out.size() - 3], b = out[out.size() - 2], c = out[out.size() - 1];
      bool vertical = near(a.first, b.first) && near(b.first, c.first);
      bool horizontal = near(a.second, b.second) && near(b.second, c.second);
      if (!vertical && !horizontal) break;
      // Compares along the shared line: y for a vertical run, x for a horizontal one.
      double va = vertical ? a.second : a.first, vb = vertical ? b.second : b.first, vc = vertical ? c.second : c.first;
      bool between = vb >= std::min(va, vc) - kTolerance && vb <= std::max(va, vc) + kTolerance;
      if (!between) break;  // the tip of a back-track stays
      out.erase(out.end() - 2);
    }
  }
  return out;
}

std::vector<Point> channel_rails(const SceneNode& a, const SceneNode& b, std::size_t lane, double x1, double y1,
                                 double x2, double y2) {
  // lane_offset turns the lane number into a multiple of the 14-unit channel spacing.
  const double shift = lane_offset(lane) * kChannelLane;
  std::vector<Point> points;
  // Boxes overlapping in y by more than 2 stand side by side and get a vertical channel in the
  // horizontal gap; otherwise they count as stacked and the channel is horizontal.
  if (b.y < bottom_of(a) - 2 && a.y < bottom_of(b) - 2) {
    // Halfway across the gap after whichever box is on the left: right_of(a) 100 and b.x 140 give
    // x 120, and a gap under 8, including an overlap, gives 4 past the left box's edge.
    double x = right_of(a) <= b.x + 2 ? right_of(a) + std::max(b.x - right_of(a), kMinChannelGap) / 2
                                      : right_of(b) + std::max(a.x - right_of(b), kMinChannelGap) / 2;
    x += shift;
    points = {{x1, y1}, {x, y1}, {x, y2}, {x2, y2}};
  } else {
    // The same rule down the y axis: halfway across the gap below the upper box.
    double y = bottom_of(a) <= b.y + 2 ? bottom_of(a) + std::max(b.y - bottom_of(a), kMinChannelGap) / 2
                                       : bottom_of(b) + std::max(a.y - bottom_of(b), kMinChannelGap) / 2;
    y += shift;
    points = {{x1, y1}, {x1, y}, {x2, y}, {x2, y2}};
  }
  return clean_polyline(points);
}

namespace {

// The gap between two boxes along one axis when b lies after a (or a after
// b) on it, or none when they overlap on it.
std::optional<double> gap_between(double a_lo, double a_hi, double b_lo, double b_hi) {
  // The 1-unit slack lets boxes overlapping by up to 1 count as ordered, giving a gap down to -1
  // that reachable then rejects.
  if (a_hi <= b_lo + 1) return b_lo - a_hi;
  if (b_hi <= a_lo + 1) return a_lo - b_hi;
  return std::nullopt;
}

// A gap counts only when present, not negative and under 220.
bool reachable(std::optional<double> gap) { return gap && *gap >= 0 && *gap < kNeighbourReach; }

bool overlap_vertically(const SceneNode& a, const SceneNode& b) { return a.y < bottom_of(b) && b.y < bottom_of(a); }
bool overlap_horizontally(const SceneNode& a, const SceneNode& b) { return a.x < right_of(b) && b.x < right_of(a); }

}  // namespace

std::optional<AttachPoints> neighbor_attach_points(const SceneNode& a, const SceneNode& b) {
  // Side by side is tried first; an unreachable horizontal gap ends the search unless the boxes
  // also overlap horizontally, the only case where the stacked test below can still apply.
  if (overlap_vertically(a, b)) {
    auto gap = gap_between(a.x, right_of(a), b.x, right_of(b));
    if (reachable(gap)) {
      // a lies left of b with 1 unit of slack: right_of(a) 100 and b.x 120 join a's east centre to
      // b's west centre.
      if (right_of(a) <= b.x + 1)
        return AttachPoints{right_of(a), centre_y(a), b.x, centre_y(b), PortSide::East, PortSide::West};
      return AttachPoints{a.x, centre_y(a), right_of(b), centre_y(b), PortSide::West, PortSide::East};
    }
    if (!overlap_horizontally(a, b)) return std::nullopt;
  }
  // Stacked: the south centre of the upper box to the north centre of the lower one.
  if (overlap_horizontally(a, b)) {
    auto gap = gap_between(a.y, bottom_of(a), b.y, bottom_of(b));
    if (!reachable(gap)) return std::nullopt;
    if (bottom_of(a) <= b.y + 1)
      return AttachPoints{centre_x(a), bottom_of(a), centre_x(b), b.y, PortSide::South, PortSide::North};
    return AttachPoints{centre_x(a), a.y, centre_x(b), bottom_of(b), PortSide::North, PortSide::South};
  }
  return std::nullopt;
}

std::optional<RouteResult> route_ancestor_on_rail(const SceneNode& ancestor, const SceneNode& descendant,
                                                  bool ancestor_is_source, PortLists& ports, const BusRail& rail,
                                                  std::size_t lane, TakenPorts& taken) {
  // The ancestor's port aims at the descendant's centre height, kept at least 8 inside the
  // ancestor's top and bottom; a box under 16 high gives its middle.
  double ya = clamp_y(ancestor.y + 8, bottom_of(ancestor) - 8, centre_y(descendant));
  std::optional<Port> a = take_westish(ports, ancestor, taken, ya);
  if (!a) return std::nullopt;
  std::optional<Port> d = take_westish(ports, descendant, taken, centre_y(descendant));
  if (!d) return std::nullopt;
  // Each further lane moves the route 10 further left of the rail.
  double x = rail.x - kLaneStep * static_cast<double>(lane);
  // Out left from the ancestor's port to the lane, along the lane within the rail's range, then
  // right into the descendant's port; clean_polyline drops the legs that do not move.
  std::vector<Point> points = clean_polyline(std::vector<Point>{{a->x, a->y},
                                                                {x, a->y},
                                                                {x, clamp_y(rail.y0, rail.y1, a->y)},
                                                                {x, clamp_y(rail.y0, rail.y1, d->y)},
                                                                {x, d->y},
                                                                {d->x, d->y}});
  if (ancestor_is_source) return RouteResult{*a, *d, std::move(points)};
  // Built from ancestor to descendant, so it is reversed to run from source to target.
  std::reverse(points.begin(), points.end());
  return RouteResult{*d, *a, std::move(points)};
}

std::optional<RouteResult> route_cross_on_rails(std::span<const std::string_view> source_chain,
                                                std::span<const std::string_view> target_chain, const NodeMap& nodes,
                                                PortLists& ports, const RailMap& rails, std::size_t lane, bool is_left,
                                                TakenPorts& taken) {
  if (source_chain.empty() || target_chain.empty()) return std::nullopt;
  // Lanes spread outwards: to the left on left rails, to the right on right rails.
  const double shift = (is_left ? -kLaneStep : kLaneStep) * static_cast<double>(lane);
  // Each chain runs from the edge's own box at the front up to the top box below the common
  // ancestor at the back.
  const SceneNode* s = node_in(nodes, source_chain.front());
  const SceneNode* t = node_in(nodes, target_chain.front());
  const SceneNode* a = node_in(nodes, source_chain.back());
  const SceneNode* b = node_in(nodes, target_chain.back());
  if (!s || !t || !a || !b) return std::nullopt;
  // Every box of both chains needs its rail; the top boxes' rails carry the lane.
  std::vector<BusRail> climb_rails, descent_rails;
  for (std::size_t i = 0; i < source_chain.size(); ++i) {
    auto rail = rail_in(rails, source_chain[i], i + 1 == source_chain.size() ? shift : 0);
    if (!rail || !node_in(nodes, source_chain[i])) return std::nullopt;
    climb_rails.push_back(*rail);
  }
  for (std::size_t i = 0; i < target_chain.size(); ++i) {
    auto rail = rail_in(rails, target_chain[i], i + 1 == target_chain.size() ? shift : 0);
    if (!rail || !node_in(nodes, target_chain[i])) return std::nullopt;
    descent_rails.push_back(*rail);
  }
  // The two top boxes' rails, already shifted by the lane.
  const BusRail& ra = climb_rails.back();
  const BusRail& rb = descent_rails.back();

  // Ports face the chosen rail side, aimed at each box's centre height.
  std::optional<Port> from = take_sideish(ports, *s, is_left, taken, centre_y(*s));
  if (!from) return std::nullopt;
  std::optional<Port> to = take_sideish(ports, *t, is_left, taken, centre_y(*t));
  if (!to) return std::nullopt;

  std::vector<Point> points{{from->x, from->y}};
  Point c = points.back();
  // climb walks every source rail, from the endpoint's own rail up to the top box's.
  climb(points, c, climb_rails);

  // Leaves the top source rail at a's bottom when a lies wholly above b, at a's top when b lies
  // wholly above a, else halfway between the centres: a ending at 200 above b starting at 260
  // gives 200.
  double height_a = bottom_of(*a) <= b->y ? bottom_of(*a) : bottom_of(*b) <= a->y ? a->y : (centre_y(*a) + centre_y(*b)) / 2;
  double ya = clamp_y(ra.y0, ra.y1, height_a);
  points.emplace_back(ra.x, ya);
  // Enters the target rail at b's top when b lies below a, at b's bottom when above, with 2 units
  // of slack, else at ya; in the example above this gives 260.
  double height_b = b->y >= bottom_of(*a) - 2 ? b->y : a->y >= bottom_of(*b) - 2 ? bottom_of(*b) : ya;
  double yb = clamp_y(rb.y0, rb.y1, height_b);
  std::vector<Point> channel = channel_rails(*a, *b, lane, ra.x, ya, rb.x, yb);
  // The channel's first point is where the route already stands, so it is skipped.
  points.insert(points.end(), channel.begin() + (channel.empty() ? 0 : 1), channel.end());
  // Re-asserts the target rail's x at the current height; when the channel already ends there the
  // final cleaning drops the duplicate.
  points.emplace_back(rb.x, points.back().second);

  // The descent heads for the target port's height w, clamped to each rail's range in turn.
  const double w = to->y;
  double x_level = clamp_y(rb.y0, rb.y1, w);
  points.emplace_back(rb.x, x_level);
  // Visits the target chain's middle rails from just below the top down to index 1; the endpoint
  // box's own rail at index 0 is not visited, unlike on the climb, and the route runs straight
  // across to the port's x.
  for (std::size_t i = target_chain.size() - 1; i-- > 1;) {
    const BusRail& rail = descent_rails[i];
    points.emplace_back(rail.x, x_level);
    x_level = clamp_y(rail.y0, rail.y1, w);
    points.emplace_back(rail.x, x_level);
  }
  if (std::abs(points.back().first - to->x) > kTolerance) points.emplace_back(to->x, x_level);
  // A last vertical step onto the port when clamping held the level away from its height.
  if (std::abs(x_level - w) > kTolerance || points.back() != Point{to->x, to->y}) points.emplace_back(to->x, to->y);

  std::vector<Point> cleaned = ensure_orthogonal_poly(clean_polyline(points));
  // Fewer than two points after cleaning means no route.
  if (cleaned.size() < 2) return std::nullopt;
  return RouteResult{*from, *to, std::move(cleaned)};
}

std::vector<Point> route_neighbor_channel(const SceneNode& a, const SceneNode& b, std::size_t lane,
                                          const AttachPoints& at) {
  // Unlike the channel_rails lanes, these all shift the same way, 10 apart.
  const double shift = kLaneStep * static_cast<double>(lane);
  std::vector<Point> points;
  // The same side-by-side test as neighbor_attach_points, so this branch goes with the east/west
  // attach points.
  if (overlap_vertically(a, b) && reachable(gap_between(a.x, right_of(a), b.x, right_of(b)))) {
    const bool a_left = right_of(a) <= b.x + 1;
    const SceneNode& left = a_left ? a : b;
    const SceneNode& right = a_left ? b : a;
    // Halfway across the gap plus the lane: right_of(left) 100, right.x 140 and lane 1 give 130.
    double xm = (right_of(left) + right.x) / 2 + shift;
    points = {{at.x1, at.y1}, {xm, at.y1}, {xm, at.y2}, {at.x2, at.y2}};
  } else if (overlap_horizontally(a, b) && reachable(gap_between(a.y, bottom_of(a), b.y, bottom_of(b)))) {
    const bool a_above = bottom_of(a) <= b.y + 1;
    const SceneNode& upper = a_above ? a : b;
    const SceneNode& lower = a_above ? b : a;
    double ym = (bottom_of(upper) + lower.y) / 2 + shift;
    points = {{at.x1, at.y1}, {at.x1, ym}, {at.x2, ym}, {at.x2, at.y2}};
  } else {
    // Neither test holds: one bend, horizontal then vertical.
    points = {{at.x1, at.y1}, {at.x2, at.y1}, {at.x2, at.y2}};
  }
  return ensure_orthogonal_poly(clean_polyline(points));
}

}  // namespace borvane::scene::bus
