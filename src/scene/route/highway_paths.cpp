// The route builders of the highway module for edges that do not run on
// rails: sibling routes within one parent and highway paths across
// branches, with the channel between two top boxes and the polyline
// clean-up they share.
#include <algorithm>
#include <cmath>

#include "scene/geom/collision.hpp"
#include "scene/route/highway.hpp"
#include "scene/route/lane_router.hpp"
#include "scene/route/router.hpp"

namespace borvane::scene::highway {

namespace {

// Distances in drawing units. Routes keep kClearance from obstacles that are already grown by
// kObstacleGrow, so a route passes 10 from a box edge. kSiblingStub, kFirstStub and kLevelStub are
// the stub lengths passed to route_port_to_port_stubbed. The two lane constants are the spacing
// per lane step. kMinChannelGap keeps a channel at least 4 past the first box even when the boxes
// touch.
constexpr double kClearance = 6;
constexpr double kSiblingStub = 28;
constexpr double kFirstStub = 16;  // the first climb step and the last descent step
constexpr double kLevelStub = 4;
constexpr double kSiblingLane = 12;
constexpr double kChannelLane = 14;
constexpr double kMinChannelGap = 8;
constexpr double kObstacleGrow = 4;
// Points closer than this on both axes count as one point, and three points within it on one axis
// count as a straight run.
constexpr double kTolerance = 0.5;
constexpr double kAligned = 0.05;
constexpr double kJoin = 0.75;

// Both differences must be strictly under 0.5; a difference of exactly 0.5 keeps the points apart.
bool coincide(const Point& a, const Point& b) {
  return std::abs(a.first - b.first) < kTolerance && std::abs(a.second - b.second) < kTolerance;
}
bool vertical_run(const Point& a, const Point& b, const Point& c) {
  return std::abs(a.first - b.first) < kTolerance && std::abs(b.first - c.first) < kTolerance;
}
bool horizontal_run(const Point& a, const Point& b, const Point& c) {
  return std::abs(a.second - b.second) < kTolerance && std::abs(b.second - c.second) < kTolerance;
}
// Coincident points satisfy both runs, so a repeated point always counts as straight.
bool straight(const Point& a, const Point& b, const Point& c) { return vertical_run(a, b, c) || horizontal_run(a, b, c); }

Point position(const Port& p) { return {p.x, p.y}; }
Point centre(const SceneNode& n) { return {centre_x(n), centre_y(n)}; }

// The port on a box that faces `towards` from its centre.
std::optional<Port> facing_port(RouteContext& ctx, const SceneNode& node, Point towards) {
  PortSide side = facing_side(centre_x(node), centre_y(node), towards.first, towards.second);
  return take_port(ctx.ports, node.id, side, ctx.taken, along_side(side, towards.first, towards.second));
}

// The route with its longest segment moved sideways by the lane.
std::vector<Point> shift_longest_segment(const std::vector<Point>& route, double shift) {
  std::size_t longest = 0;
  double best = -1;
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    double length = std::abs(route[i + 1].first - route[i].first) + std::abs(route[i + 1].second - route[i].second);
    if (length > best) {
      best = length;
      longest = i;
    }
  }
  const Point a = route[longest], b = route[longest + 1];
  std::vector<Point> out(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(longest) + 1);
  // A segment counts as horizontal only when its ends are within 0.05 in y; any other segment is
  // moved in x.
  if (std::abs(a.second - b.second) < kAligned) {
    double y = a.second + shift;
    // This adds a jog from the segment's start to the shifted line. When the start already lies on
    // that line, the last point is moved instead, so no zero-length step appears.
    if (std::abs(out.back().second - y) > kAligned) out.emplace_back(out.back().first, y);
    else out.back().second = y;
    out.emplace_back(b.first, y);
    if (std::abs(b.second - y) > kAligned) out.push_back(b);
  } else {
    double x = a.first + shift;
    if (std::abs(out.back().first - x) > kAligned) out.emplace_back(x, out.back().second);
    else out.back().first = x;
    out.emplace_back(x, b.second);
    if (std::abs(b.first - x) > kAligned) out.push_back(b);
  }
  // The tail starts after b, because b (or its shifted copy) is already in out. When the longest
  // segment is the last one, the subspan is empty.
  append_poly(out, std::span<const Point>(route).subspan(longest + 2));
  return out;
}

// Whether any segment of the route crosses one of the boxes.
bool hits_any(std::span<const Point> route, std::span<const Aabb> boxes) {
  // Stops at the first segment that meets any box. An empty or single-point route hits nothing.
  for (std::size_t i = 0; i + 1 < route.size(); ++i)
    for (const Aabb& box : boxes)
      if (segment_hits_aabb(box, route[i].first, route[i].second, route[i + 1].first, route[i + 1].second)) return true;
  return false;
}

// The crossing from the port on A to the entry port on B: the straight
// channel between them, or, when that channel would run through another
// child of the common ancestor, a route around those children.
std::vector<Point> crossing(RouteContext& ctx, const SceneNode& a, const SceneNode& b, const Port& from,
                            const Port& to) {
  // The lane shift applies only to the straight channel. The detour below ignores ctx.lane.
  std::vector<Point> channel = channel_between(a, b, ctx.lane, from.x, from.y, to.x, to.y);
  const std::string_view ends[] = {a.id, b.id};
  // The obstacles are the other children of the common ancestor, grown by 4. Both end boxes are
  // excluded, because the route must touch them.
  std::vector<Aabb> others = obstacles_children(ctx, ctx.common_ancestor, ends);
  if (!hits_any(channel, others)) return channel;
  return route_port_to_port_stubbed(from, to, others, kClearance, kFirstStub);
}

// Maps side n to (n + 2) mod 4, which is used as the opposite side: 0 goes to 2 and 3 goes to 1.
PortSide opposite_side(PortSide side) { return static_cast<PortSide>((static_cast<int>(side) + 2) % 4); }

// Descends from the entry port on the target's top box into the target's
// boxes, one level at a time, appending to the route; returns the port on
// the target.
std::optional<Port> descend(RouteContext& ctx, std::span<const std::string_view> target_chain, Port current, Point ca,
                            bool crosses, std::vector<Point>& route) {
  // With a chain of one box the loop does not run, and the port the route arrived on is returned.
  Port final_port = current;
  // target_chain runs from the target up to its top box. Each pass routes from container
  // chain[k-1] into its child chain[k-2]. k stops at 2, so the unsigned counter never wraps.
  for (std::size_t k = target_chain.size(); k >= 2; --k) {
    const SceneNode* container = node_in(ctx.nodes, target_chain[k - 1]);
    const SceneNode* child = node_in(ctx.nodes, target_chain[k - 2]);
    if (!child) return std::nullopt;
    std::optional<Port> inner = facing_port(ctx, *child, position(current));
    if (!inner) return std::nullopt;
    Port entry = current;
    // On the first step after a crossing, the entry port on the top box is the one the crossing
    // ended on. Every other container takes a fresh port facing the source's top centre ca.
    if (k != target_chain.size() || !crosses) {
      if (!container) return std::nullopt;
      std::optional<Port> fresh = facing_port(ctx, *container, ca);
      if (!fresh) return std::nullopt;
      entry = *fresh;
    }
    const std::string_view excluded[] = {child->id};
    std::vector<Aabb> obstacles = obstacles_children(ctx, target_chain[k - 1], excluded);
    double stub = k == 2 ? kFirstStub : kLevelStub;
    // The piece is routed from the inner port out to the entry and then reversed, so the route
    // runs inward. The innermost step uses the longer first stub.
    std::vector<Point> piece = route_port_to_port_stubbed(*inner, entry, obstacles, kClearance, stub);
    std::reverse(piece.begin(), piece.end());
    append_poly(route, piece);
    current = *inner;
    final_port = *inner;
  }
  return final_port;
}

// The boxes a route through a chain of boxes keeps clear of: the other
// children of every box of the chain above its first one, grown by 4.
std::vector<Aabb> chain_siblings(const RouteContext& ctx, std::span<const std::string_view> chain) {
  // Example for the chain [c, s, top]: the result is the children of s except c, plus the children
  // of top except s. The top box's own siblings are left out.
  std::vector<Aabb> out;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const std::string_view inner[] = {chain[k - 1]};
    std::vector<Aabb> boxes = obstacles_children(ctx, chain[k], inner);
    out.insert(out.end(), boxes.begin(), boxes.end());
  }
  return out;
}

// Not grown, unlike the boxes from obstacles_children.
Aabb box_of(const SceneNode& n) { return Aabb::from_rect(n.x, n.y, n.w, n.h); }

// A route on the lanes from one port to another, leaving `from` heading
// `from_heading` and reaching `to` heading `to_heading`, around the
// obstacles (grown by the clearance here) and the end boxes (not grown, so
// the route meets them square).
std::optional<std::vector<Point>> lanes_between(const Port& from, PortSide from_heading, const Port& to,
                                                PortSide to_heading, std::vector<Aabb> obstacles,
                                                std::initializer_list<Aabb> ends) {
  // The obstacles are passed by value so they can be grown here. They are then grown by 6 on top
  // of the 4 already added, while the end boxes stay exact.
  for (Aabb& box : obstacles) box = box.expanded(kClearance);
  obstacles.insert(obstacles.end(), ends.begin(), ends.end());
  // A heading equal to a port's side leaves outward through that side; the callers pass the
  // opposite side to run inward. An empty optional means the lane router found no route.
  return route_on_lanes({position(from), from_heading}, {position(to), to_heading}, obstacles);
}

}  // namespace

std::vector<Aabb> obstacles_children(const RouteContext& ctx, std::string_view parent,
                                     std::span<const std::string_view> excluded) {
  // Without an index this falls back to a linear scan of ctx.node_list, which gives the same
  // boxes. An unknown parent yields no boxes.
  if (!ctx.children) return obstacles_children(ctx.node_list, parent, excluded);
  std::vector<Aabb> boxes;
  auto it = ctx.children->find(parent);
  if (it == ctx.children->end()) return boxes;
  for (const SceneNode* n : it->second) {
    if (std::find(excluded.begin(), excluded.end(), n->id) != excluded.end()) continue;
    boxes.push_back(Aabb::from_rect(n->x, n->y, n->w, n->h).expanded(kObstacleGrow));
  }
  return boxes;
}

ChildIndex index_children(std::span<const SceneNode> nodes) {
  ChildIndex index;
  for (const SceneNode& n : nodes) {
    // A depth-0 node is listed under the virtual root, and also under its parent when it has a
    // non-empty parent id. The stored pointers point into nodes, so that storage must outlive the
    // index.
    if (n.depth == 0) index[kVirtualRoot].push_back(&n);
    if (n.parent_id && !n.parent_id->empty()) index[*n.parent_id].push_back(&n);
  }
  return index;
}

std::vector<Aabb> obstacles_children(std::span<const SceneNode> nodes, std::string_view parent,
                                     std::span<const std::string_view> excluded) {
  std::vector<Aabb> boxes;
  const bool top_level = parent == kVirtualRoot;
  for (const SceneNode& n : nodes) {
    // For the virtual root, depth 0 marks a child. For any other parent, the node's parent id must
    // equal it.
    bool child = top_level ? n.depth == 0 : (n.parent_id && *n.parent_id == parent);
    if (!child || std::find(excluded.begin(), excluded.end(), n.id) != excluded.end()) continue;
    boxes.push_back(Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(kObstacleGrow));
  }
  return boxes;
}

std::vector<Point> clean_polyline(std::span<const Point> points) {
  // Zero or one point is returned unchanged.
  if (points.size() < 2) return {points.begin(), points.end()};
  std::vector<Point> list;
  for (const Point& p : points) {
    // A point within 0.5 of the last kept point is dropped.
    if (!list.empty() && coincide(p, list.back())) continue;
    list.push_back(p);
    // Each new point can make the last three collinear. The middle one is then dropped, whether it
    // lies between the others or doubles back past them. For example, (0,0),(0,50),(0,20) becomes
    // (0,0),(0,20).
    while (list.size() >= 3) {
      const Point a = list[list.size() - 3], b = list[list.size() - 2], c = list[list.size() - 1];
      if (!straight(a, b, c)) break;
      // Along the run's axis (y when the run is both vertical and horizontal).
      const bool use_y = vertical_run(a, b, c);
      double va = use_y ? a.second : a.first, vb = use_y ? b.second : b.first, vc = use_y ? c.second : c.first;
      bool within = vb >= std::min(va, vc) - kTolerance && vb <= std::max(va, vc) + kTolerance;
      // When the outer points coincide and the middle lies between them, removing it would leave
      // two coincident points, so it stays.
      if (within && coincide(a, c)) break;
      list.erase(list.end() - 2);
    }
  }
  if (list.size() < 3) return list;
  // A final pass keeps only the endpoints and the bends that remain.
  std::vector<Point> out{list.front()};
  for (std::size_t i = 1; i + 1 < list.size(); ++i)
    if (!straight(list[i - 1], list[i], list[i + 1])) out.push_back(list[i]);
  out.push_back(list.back());
  return out;
}

void append_poly(std::vector<Point>& route, std::span<const Point> piece) {
  if (piece.empty()) return;
  // The join test is strict: a gap of exactly 0.75 on either axis keeps the piece's first point.
  std::size_t first = 0;
  if (!route.empty() && std::abs(piece[0].first - route.back().first) < kJoin &&
      std::abs(piece[0].second - route.back().second) < kJoin)
    first = 1;
  route.insert(route.end(), piece.begin() + static_cast<std::ptrdiff_t>(first), piece.end());
}

std::vector<Point> channel_between(const SceneNode& a, const SceneNode& b, std::size_t lane, double x1, double y1,
                                   double x2, double y2) {
  bool stacked;
  // Stacked means the boxes lie above each other, so the channel is horizontal. A slack of 2 lets
  // touching or slightly overlapping boxes still count as one above the other.
  if (b.y >= bottom_of(a) - 2) {
    stacked = true;
  } else if (b.x >= right_of(a) - 2) {
    stacked = a.y >= bottom_of(b) - 2;
  } else {
    // When the boxes overlap in both directions, the larger centre distance chooses. A vertical
    // distance at least as large as the horizontal one gives a horizontal channel.
    stacked = a.y >= bottom_of(b) - 2 || (a.x < right_of(b) - 2 && std::abs(centre_y(a) - centre_y(b)) >=
                                                                      std::abs(centre_x(a) - centre_x(b)));
  }
  const double shift = lane_offset(lane) * kChannelLane;
  std::vector<Point> points;
  if (stacked) {
    // With a gap, the channel sits halfway across it, but never less than 4 past the first box.
    // For example, a bottom of 100 with b.y 140 gives y 120, and b.y 103 gives y 104. Overlapping
    // boxes use the midpoint of their centres.
    double y = bottom_of(a) <= b.y + 2   ? bottom_of(a) + std::max(b.y - bottom_of(a), kMinChannelGap) / 2
               : bottom_of(b) <= a.y + 2 ? bottom_of(b) + std::max(a.y - bottom_of(b), kMinChannelGap) / 2
                                         : (centre_y(a) + centre_y(b)) / 2;
    y += shift;
    points = {{x1, y1}, {x1, y}, {x2, y}, {x2, y2}};
  } else {
    double x = right_of(a) <= b.x + 2   ? right_of(a) + std::max(b.x - right_of(a), kMinChannelGap) / 2
               : right_of(b) <= a.x + 2 ? right_of(b) + std::max(a.x - right_of(b), kMinChannelGap) / 2
                                        : (centre_x(a) + centre_x(b)) / 2;
    x += shift;
    points = {{x1, y1}, {x, y1}, {x, y2}, {x2, y2}};
  }
  // A leg of zero length, such as x1 equal to x, is removed here.
  return clean_polyline(points);
}

std::optional<RouteResult> route_siblings(std::string_view source, std::string_view target, std::string_view parent,
                                          RouteContext& ctx) {
  const SceneNode* s = node_in(ctx.nodes, source);
  const SceneNode* t = node_in(ctx.nodes, target);
  if (!s || !t) return std::nullopt;
  // Each end takes a port facing the other box's centre. If a later step fails, ports taken by
  // earlier steps stay marked.
  std::optional<Port> from = facing_port(ctx, *s, centre(*t));
  if (!from) return std::nullopt;
  std::optional<Port> to = facing_port(ctx, *t, centre(*s));
  if (!to) return std::nullopt;
  const std::string_view ends[] = {source, target};
  std::vector<Aabb> obstacles = obstacles_children(ctx, parent, ends);
  std::vector<Point> route = route_port_to_port_stubbed(*from, *to, obstacles, kClearance, kSiblingStub);
  // Lane 0 keeps the route as found. Any other lane moves its longest segment by lane_offset(lane)
  // * 12.
  if (ctx.lane != 0 && route.size() >= 2) route = shift_longest_segment(route, lane_offset(ctx.lane) * kSiblingLane);
  return RouteResult{*from, *to, clean_polyline(route)};
}

std::optional<RouteResult> route_highway_path(std::span<const std::string_view> source_chain,
                                              std::span<const std::string_view> target_chain, RouteContext& ctx) {
  if (source_chain.empty() || target_chain.empty()) return std::nullopt;
  // Both chains end at their top box under the common ancestor, and a and b are those top boxes.
  // The first port faces the centre of the target's top box, as does every exit port on the climb.
  const SceneNode* a = node_in(ctx.nodes, source_chain.back());
  const SceneNode* b = node_in(ctx.nodes, target_chain.back());
  const SceneNode* source = node_in(ctx.nodes, source_chain.front());
  if (!a || !b || !source) return std::nullopt;
  const Point ca = centre(*a), cb = centre(*b);

  std::optional<Port> from = facing_port(ctx, *source, cb);
  if (!from) return std::nullopt;
  std::vector<Point> route;
  Port current = *from;

  // Climb out of the source's boxes, one level at a time.
  for (std::size_t k = 1; k < source_chain.size(); ++k) {
    const SceneNode* e = node_in(ctx.nodes, source_chain[k]);
    if (!e) return std::nullopt;
    std::optional<Port> exit = facing_port(ctx, *e, cb);
    if (!exit) return std::nullopt;
    const std::string_view inner[] = {source_chain[k - 1]};
    std::vector<Aabb> obstacles = obstacles_children(ctx, e->id, inner);
    append_poly(route, route_port_to_port_stubbed(current, *exit, obstacles, kClearance, k == 1 ? kFirstStub : kLevelStub));
    current = *exit;
  }
  // If the source is its own top box, no climb happens. The route is then seeded with the port
  // position so that later pieces have a start.
  if (route.empty()) route.push_back(position(current));

  // Cross between the two top boxes.
  const bool crosses = a != b;
  if (crosses) {
    std::optional<Port> entry = facing_port(ctx, *b, ca);
    if (!entry) return std::nullopt;
    append_poly(route, crossing(ctx, *a, *b, current, *entry));
    current = *entry;
  }

  std::optional<Port> final_port = descend(ctx, target_chain, current, ca, crosses, route);
  if (!final_port) return std::nullopt;

  std::vector<Point> cleaned = clean_polyline(route);
  // A route that cleans down to fewer than two points is not returned.
  if (cleaned.size() < 2) return std::nullopt;
  return RouteResult{*from, *final_port, std::move(cleaned)};
}

std::optional<RouteResult> route_packed_path(std::span<const std::string_view> source_chain,
                                             std::span<const std::string_view> target_chain, RouteContext& ctx,
                                             const channels::Planned& crossing) {
  if (source_chain.empty() || target_chain.empty()) return std::nullopt;
  const SceneNode* source = node_in(ctx.nodes, source_chain.front());
  const SceneNode* target = node_in(ctx.nodes, target_chain.front());
  if (!source || !target) return std::nullopt;

  // Out of the source's boxes to the planned port on its top box, in one
  // route around the other children of every box it leaves.
  std::optional<Port> from = crossing.from;
  std::vector<Point> route;
  if (source_chain.size() > 1) {
    from = facing_port(ctx, *source, position(crossing.from));
    if (!from) return std::nullopt;
    std::vector<Aabb> obstacles = chain_siblings(ctx, source_chain);
    // The source box is an exact-size obstacle, so the climb leaves it square. The top box is not
    // an obstacle, so the route runs inside it to the planned port.
    auto climb = lanes_between(*from, from->side, crossing.from, crossing.from.side, std::move(obstacles), {box_of(*source)});
    if (!climb) return std::nullopt;
    route = std::move(*climb);
  }
  append_poly(route, crossing.points);
  // Into the target's boxes from the planned port on its top box.
  std::optional<Port> to = crossing.to;
  if (target_chain.size() > 1) {
    to = facing_port(ctx, *target, position(crossing.to));
    if (!to) return std::nullopt;
    std::vector<Aabb> obstacles = chain_siblings(ctx, target_chain);
    // The descent enters at the planned port heading inward and reaches the target heading into
    // its side.
    auto descent = lanes_between(crossing.to, opposite_side(crossing.to.side), *to, opposite_side(to->side),
                                 std::move(obstacles), {box_of(*target)});
    if (!descent) return std::nullopt;
    append_poly(route, *descent);
  }
  std::vector<Point> cleaned = clean_polyline(route);
  if (cleaned.size() < 2) return std::nullopt;
  return RouteResult{*from, *to, std::move(cleaned)};
}

std::optional<RouteResult> route_lane_path(std::span<const std::string_view> source_chain,
                                           std::span<const std::string_view> target_chain, RouteContext& ctx) {
  if (source_chain.empty() || target_chain.empty()) return std::nullopt;
  const SceneNode* source = node_in(ctx.nodes, source_chain.front());
  const SceneNode* target = node_in(ctx.nodes, target_chain.front());
  if (!source || !target) return std::nullopt;
  std::optional<Port> from = facing_port(ctx, *source, centre(*target));
  if (!from) return std::nullopt;
  std::optional<Port> to = facing_port(ctx, *target, centre(*source));
  if (!to) return std::nullopt;
  // The obstacles are the siblings along both chains plus the common ancestor's other children.
  // Both top boxes are excluded from these, because the route runs inside them.
  std::vector<Aabb> obstacles = chain_siblings(ctx, source_chain);
  std::vector<Aabb> more = chain_siblings(ctx, target_chain);
  obstacles.insert(obstacles.end(), more.begin(), more.end());
  const std::string_view tops[] = {source_chain.back(), target_chain.back()};
  more = obstacles_children(ctx, ctx.common_ancestor, tops);
  obstacles.insert(obstacles.end(), more.begin(), more.end());
  // The route leaves the source outward through its port's side and arrives heading into the
  // target's port side.
  auto route = lanes_between(*from, from->side, *to, opposite_side(to->side), std::move(obstacles),
                             {box_of(*source), box_of(*target)});
  if (!route) return std::nullopt;
  std::vector<Point> cleaned = clean_polyline(*route);
  if (cleaned.size() < 2) return std::nullopt;
  return RouteResult{*from, *to, std::move(cleaned)};
}

}  // namespace borvane::scene::highway
