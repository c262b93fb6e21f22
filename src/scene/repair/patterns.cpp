// The route pattern pass: its order of steps and the rules that look at one
// edge at a time.
#include "scene/repair/patterns.hpp"
#include "scene/repair/foreign_boxes.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "scene/geom/collision.hpp"
#include "scene/geom/polyline.hpp"
#include "scene/route/bus.hpp"

namespace borvane::scene::patterns {

namespace {

// Two coordinates closer than this count as equal when deciding whether a segment is horizontal or
// vertical.
constexpr double kNear = 0.5;
constexpr double kInterior = 4;
constexpr double kLevelDrop = 96;
constexpr double kLevelGap = 40;
constexpr double kLevelAboveTarget = 48;
constexpr double kSpurClose = 14;
constexpr double kSpurSpan = 20;
constexpr double kNeighbourSlack = 8;
constexpr double kDetourFactor = 2.5;
constexpr double kNotchTolerance = 2;
constexpr double kNotchDepth = 8;
constexpr double kNotchReach = 48;

// Shrinks the box by 4 on each side, but the far corner stays at least 5 past the near one, so the
// interior is never inverted: a box 6 wide at x 0 gives 4..5.
Aabb interior_of(const SceneNode& n) {
  return {n.x + kInterior, n.y + kInterior, std::max(n.x + n.w - kInterior, n.x + 5),
          std::max(n.y + n.h - kInterior, n.y + 5)};
}

// The candidate must win by more than 1: lengths 99.5 against 100 do not count as shorter.
bool shorter(std::span<const Point> candidate, std::span<const Point> route) {
  return route_length(candidate) + 1 < route_length(route);
}

// A route built point by point, skipping near-duplicates.
std::vector<Point> built(std::initializer_list<Point> points) {
  return without_near_duplicates(std::vector<Point>(points));
}

// A back-track is three consecutive points on one horizontal or vertical line whose direction
// reverses; the product below -1 ignores tiny reversals. Example: (10,0), (20,0), (15,0) gives 10
// * -5 = -50, a back-track.
bool has_back_track(std::span<const Point> r) {
  for (std::size_t i = 0; i + 2 < r.size(); ++i) {
    const Point p0 = r[i], p1 = r[i + 1], p2 = r[i + 2];
    bool horizontal = std::abs(p0.second - p1.second) < kNear && std::abs(p1.second - p2.second) < kNear;
    bool vertical = std::abs(p0.first - p1.first) < kNear && std::abs(p1.first - p2.first) < kNear;
    if (horizontal && (p1.first - p0.first) * (p2.first - p1.first) < -1) return true;
    if (vertical && (p1.second - p0.second) * (p2.second - p1.second) < -1) return true;
  }
  return false;
}

// A spur has at least four points, ends within 14 of each other on one axis, yet spreads at least
// 20 along that same axis: ends at x 0 and x 5 with a bend out at x 30 spread 30 and count.
bool is_spur(std::span<const Point> r) {
  if (r.size() < 4) return false;
  auto [min_x, max_x] = std::minmax_element(r.begin(), r.end(), [](Point a, Point b) { return a.first < b.first; });
  auto [min_y, max_y] = std::minmax_element(r.begin(), r.end(), [](Point a, Point b) { return a.second < b.second; });
  const Point f = r.front(), l = r.back();
  return (std::abs(f.first - l.first) <= kSpurClose && max_x->first - min_x->first >= kSpurSpan) ||
         (std::abs(f.second - l.second) <= kSpurClose && max_y->second - min_y->second >= kSpurSpan);
}

// One edge with its end boxes, and which end box contains the other.
struct Ends {
  const SceneNode& f;
  const SceneNode& t;
  bool f_contains_t;
  bool t_contains_f;
  bool stabs(std::span<const Point> r) const { return path_stabs_endpoints(r, f, t, f_contains_t, t_contains_f); }
};

// Walks up the parent chain from inner; the seen set ends the walk on a parent cycle, and a parent
// id not in the map ends it with false.
bool contains(const NodeMap& nodes, const SceneNode& outer, const SceneNode& inner) {
  std::unordered_set<std::string_view> seen;
  const SceneNode* n = &inner;
  while (n->parent_id && seen.insert(n->id).second) {
    if (*n->parent_id == outer.id) return true;
    auto it = nodes.find(*n->parent_id);
    if (it == nodes.end()) return false;
    n = it->second;
  }
  return false;
}

// Neighbours are joined through the gap between them; the channel route
// replaces a clearly longer or badly shaped route.
// It is not taken when it would run through a box other than its ends and
// their ancestors (a third box standing between the two).
void neighbour_rule(std::vector<Point>& r, const Ends& ends, const bus::AttachPoints& at, const BoxIndex& boxes,
                    const std::unordered_set<std::string_view>& own) {
  std::vector<Point> n = bus::route_neighbor_channel(ends.f, ends.t, 0, at);
  // The channel route is dropped when it has under two points, stabs an end box, equals the
  // current route or crosses a foreign box.
  if (n.size() < 2 || ends.stabs(n) || n == r || boxes.crosses_foreign(n, own)) return;
  // Otherwise it wins when the current route is longer by more than 8, back-tracks, stabs an end
  // box, or has five points or more.
  if (route_length(r) > route_length(n) + kNeighbourSlack || has_back_track(r) || ends.stabs(r) || r.size() >= 5)
    r = std::move(n);
}

void stab_rule(std::vector<Point>& r, const Ends& ends, const ForeignBoxes& foreign) {
  if (r.size() < 2 || !ends.stabs(r)) return;
  std::vector<Point> c = south_then_across(ends.f, ends.t);
  if (!ends.stabs(c) && !foreign.worse(c, r)) r = std::move(c);
}

// Picks the shortest qualifying candidate; equal lengths go to fewer points
// (when asked), then to the earlier candidate.
template <class Qualifies>
void take_best(std::vector<Point>& r, std::vector<std::vector<Point>> candidates, bool fewer_points_first,
               Qualifies qualifies) {
  // best points into candidates, which lives until the copy at the end; the strict comparison
  // keeps the earlier candidate on a tie.
  const std::vector<Point>* best = nullptr;
  for (const auto& c : candidates) {
    if (!qualifies(c)) continue;
    if (!best) {
      best = &c;
      continue;
    }
    double lc = route_length(c), lb = route_length(*best);
    if (lc < lb || (fewer_points_first && lc == lb && c.size() < best->size())) best = &c;
  }
  if (best) r = *best;
}

void spur_rule(std::vector<Point>& r, const Ends& ends, const BoxIndex& boxes,
               const std::unordered_set<std::string_view>& own) {
  if (!is_spur(r)) return;
  const Point first = r.front(), last = r.back();
  const double xf = first.first, yf = first.second, xl = last.first, yl = last.second;
  std::vector<std::vector<Point>> candidates;
  // Ends close on x: a jog at the middle x plus the two L-shapes; the y branch below mirrors it,
  // and both may apply.
  if (std::abs(xf - xl) <= kSpurClose) {
    candidates.push_back(built({first, {(xf + xl) / 2, yf}, {(xf + xl) / 2, yl}, last}));
    candidates.push_back(built({first, {xf, yl}, last}));
    candidates.push_back(built({first, {xl, yf}, last}));
  }
  if (std::abs(yf - yl) <= kSpurClose) {
    candidates.push_back(built({first, {xf, (yf + yl) / 2}, {xl, (yf + yl) / 2}, last}));
    candidates.push_back(built({first, {xl, yf}, last}));
    candidates.push_back(built({first, {xf, yl}, last}));
  }
  candidates.push_back(south_then_across(ends.f, ends.t));
  const std::vector<Point> current = r;
  take_best(r, std::move(candidates), true, [&](const std::vector<Point>& c) {
    // Every candidate must be shorter than the route as it was on entry and must not itself be a
    // spur.
    return c.size() >= 2 && !is_spur(c) && !ends.stabs(c) && shorter(c, current) && !boxes.crosses_foreign(c, own);
  });
}

void back_track_rule(std::vector<Point>& r, const Ends& ends, const ForeignBoxes& foreign) {
  if (r.size() < 3 || !has_back_track(r)) return;
  const Point first = r.front(), last = r.back();
  // Two L-shapes through the opposite corners and the fallback route; ties go to the earlier
  // candidate, whatever its point count.
  std::vector<std::vector<Point>> candidates{built({first, {last.first, first.second}, last}),
                                             built({first, {first.first, last.second}, last}),
                                             south_then_across(ends.f, ends.t)};
  const std::vector<Point> current = r;
  take_best(r, std::move(candidates), false,
            [&](const std::vector<Point>& c) { return !ends.stabs(c) && shorter(c, current) && !foreign.worse(c, current); });
}

void detour_rule(std::vector<Point>& r, const Ends& ends, const ForeignBoxes& foreign) {
  if (r.size() < 2) return;
  const Point first = r.front(), last = r.back();
  // Manhattan distance between the ends, floored at 1: ends 10 apart allow a route of up to 25
  // before this rule acts; coincident ends allow 2.5.
  double direct = std::abs(first.first - last.first) + std::abs(first.second - last.second);
  if (!(route_length(r) > kDetourFactor * std::max(direct, 1.0))) return;
  std::vector<Point> c = south_then_across(ends.f, ends.t);
  if (!ends.stabs(c) && shorter(c, r) && !foreign.worse(c, r)) r = std::move(c);
}

// Edges with an end box missing are left alone. Neighbours get only the channel rule; other edges
// pass through the stab, spur, notch, back-track and detour rules in that order, each seeing the
// route left by the one before.
void per_edge_rules(SceneEdge& edge, const NodeMap& nodes, const BoxIndex& boxes) {
  auto f_it = nodes.find(edge.from), t_it = nodes.find(edge.to);
  if (f_it == nodes.end() || t_it == nodes.end()) return;
  const SceneNode& f = *f_it->second;
  const SceneNode& t = *t_it->second;
  const Ends ends{f, t, contains(nodes, f, t), contains(nodes, t, f)};
  std::vector<Point>& r = edge.points;
  const auto own = own_boxes(nodes, f, t);
  if (auto at = bus::neighbor_attach_points(f, t)) {
    neighbour_rule(r, ends, *at, boxes, own);
    return;
  }
  const ForeignBoxes foreign{boxes, own};
  stab_rule(r, ends, foreign);
  spur_rule(r, ends, boxes, own);
  if (auto fixed = fix_channel_notch(r, f, t, ends.f_contains_t, ends.t_contains_f); fixed && !foreign.worse(*fixed, r))
    r = std::move(*fixed);
  back_track_rule(r, ends, foreign);
  detour_rule(r, ends, foreign);
}

// Matches a notch on the five points from u: B (horizontal notch) before A.
std::optional<std::vector<Point>> notch_at(const std::vector<Point>& p, std::size_t u) {
  // The caller ensures u + 4 is in range. Example: (0,0), (10,0), (10,10), (20,10), (20,0) is a
  // horizontal notch 10 deep; it becomes (0,0), (20,0), (20,0), and the duplicate drops to leave
  // (0,0), (20,0).
  const auto [x0, y0] = p[u];
  const auto [x1, y1] = p[u + 1];
  const auto [x2, y2] = p[u + 2];
  const auto [x3, y3] = p[u + 3];
  const auto [x4, y4] = p[u + 4];
  auto close = [](double a, double b) { return std::abs(a - b) <= kNotchTolerance; };
  if (close(y0, y1) && close(x1, x2) && close(y2, y3) && close(x3, x4) && std::abs(y1 - y0) < kNear &&
      std::abs(y2 - y0) >= kNotchDepth && std::abs(y4 - y0) <= kNotchReach)
    return built({p[u], {x4, y0}, p[u + 4]});
  if (close(x0, x1) && close(y1, y2) && close(x2, x3) && close(y3, y4) && std::abs(x2 - x0) >= kNotchDepth &&
      std::abs(x4 - x0) <= kNotchReach)
    return built({p[u], {x0, y4}, p[u + 4]});
  return std::nullopt;
}

}  // namespace

bool path_stabs_endpoints(std::span<const Point> points, const SceneNode& s, const SceneNode& t, bool s_contains_t,
                          bool t_contains_s) {
  // With fewer than two points there is no segment to test; the interior of an end box that
  // contains the other end is skipped.
  if (points.size() < 2) return false;
  const Aabb si = interior_of(s), ti = interior_of(t);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point a = points[i], b = points[i + 1];
    if (!s_contains_t && segment_hits_aabb(si, a.first, a.second, b.first, b.second)) return true;
    if (!t_contains_s && segment_hits_aabb(ti, a.first, a.second, b.first, b.second)) return true;
  }
  return false;
}

std::vector<Point> south_then_across(const SceneNode& s, const SceneNode& t) {
  const double a = s.y + s.h;
  double b = a + kLevelDrop;
  // Example: source at y 0 with height 50 gives a = 50, b = 146; a target at y 300 lies over 186,
  // so b = min(max(252, 146), 223) = 223, halfway between.
  if (t.y > b + kLevelGap) b = std::min(std::max(t.y - kLevelAboveTarget, b), (t.y + b) / 2);
  double g, c;
  // A target right of the source is entered at the middle of its west side, one to the left at its
  // east side; one overlapping in x is entered at the top middle, or the bottom middle when it
  // starts above the source's bottom.
  if (t.x >= s.x + s.w - 2) {
    g = t.x;
    c = t.y + t.h / 2;
  } else if (t.x + t.w <= s.x + 2) {
    g = t.x + t.w;
    c = t.y + t.h / 2;
  } else {
    g = t.x + t.w / 2;
    c = t.y < a ? t.y + t.h : t.y;
  }
  const double sx = s.x + s.w / 2;
  return built({{sx, a}, {sx, b}, {g, b}, {g, c}});
}

std::optional<std::vector<Point>> fix_channel_notch(std::span<const Point> points, const SceneNode& s,
                                                    const SceneNode& t, bool s_contains_t, bool t_contains_s) {
  // Under five points there is no notch to match.
  if (points.size() < 5) return std::nullopt;
  std::vector<Point> copy(points.begin(), points.end());
  bool replaced = false;
  // After a replacement u stays put, so the shortened route is checked again from the same place
  // and a notch formed with the following points is also caught; each replacement removes at least
  // two points, so the loop ends.
  for (std::size_t u = 0; u + 4 < copy.size();) {
    auto replacement = notch_at(copy, u);
    if (!replacement) {
      ++u;
      continue;
    }
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(u), copy.begin() + static_cast<std::ptrdiff_t>(u) + 5);
    copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(u), replacement->begin(), replacement->end());
    replaced = true;
  }
  if (!replaced) return std::nullopt;
  copy = without_near_duplicates(copy);
  // The result is taken only when shorter by more than 1 and stabbing neither end box.
  if (!shorter(copy, points) || path_stabs_endpoints(copy, s, t, s_contains_t, t_contains_s)) return std::nullopt;
  return copy;
}

bool apply_patterns(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  const NodeMap map = node_map(nodes);
  bool changed = false;
  const BoxIndex boxes(nodes);
  // The per-edge rules run only when there are both edges and boxes; the later passes run
  // regardless.
  if (!edges.empty() && !nodes.empty()) {
    for (SceneEdge& e : edges) {
      std::vector<Point> before = e.points;
      per_edge_rules(e, map, boxes);
      changed = changed || e.points != before;
    }
  }
  // Routes after the per-edge rules; the track and label passes report no change of their own, so
  // the loop at the end compares against this copy.
  std::vector<std::vector<Point>> snapshot;
  snapshot.reserve(edges.size());
  for (const SceneEdge& e : edges) snapshot.push_back(e.points);

  assign_corridor_tracks(edges, map, &boxes);
  changed = spread_arrow_fans(edges, map, &boxes) || changed;
  for (SceneEdge& e : edges) {
    auto f = map.find(e.from), t = map.find(e.to);
    if (f == map.end() || t == map.end()) continue;
    bool fc = contains(map, *f->second, *t->second), tc = contains(map, *t->second, *f->second);
    auto fixed = fix_channel_notch(e.points, *f->second, *t->second, fc, tc);
    ForeignBoxes foreign{boxes, own_boxes(map, *f->second, *t->second)};
    // The second notch pass catches notches left by the track and fan moves, under the same
    // foreign-box check as before.
    if (fixed && !foreign.worse(*fixed, e.points)) {
      e.points = std::move(*fixed);
      changed = true;
    }
  }
  lift_runs_off_labels(edges, map, &boxes);
  for (SceneEdge& e : edges) {
    if (e.points.size() < 2) continue;
    std::vector<Point> orthogonal = ensure_orthogonal_poly(e.points);
    changed = changed || orthogonal != e.points;
    e.points = std::move(orthogonal);
  }
  // Runs only while no change has been seen yet.
  for (std::size_t i = 0; i < edges.size() && !changed; ++i) changed = edges[i].points != snapshot[i];
  return changed;
}

}  // namespace borvane::scene::patterns
