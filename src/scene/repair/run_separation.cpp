#include "scene/repair/run_separation.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "scene/geom/polyline.hpp"
#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/route_ends.hpp"
#include "scene/repair/run_index.hpp"

namespace borvane::scene::patterns {

namespace {

// Rounds of spreading: a run moved onto a new track may meet another there.
constexpr int kRounds = 3;

void swap_axes(std::span<SceneEdge> edges) {
  for (SceneEdge& e : edges)
    for (Point& p : e.points) std::swap(p.first, p.second);
}

std::vector<SceneNode> turned(std::span<const SceneNode> nodes) {
  std::vector<SceneNode> out(nodes.begin(), nodes.end());
  for (SceneNode& n : out) {
    std::swap(n.x, n.y);
    std::swap(n.w, n.h);
  }
  return out;
}

// Runs closer than this to a parallel run they overlap are drawn as one.
constexpr double kSameTrack = 1;
// How far apart a nudged run keeps from the runs it overlaps, the step
// between the tracks tried, and how many steps each way.
constexpr double kNudgeGap = 4;
constexpr double kNudgeStep = 5;
constexpr int kNudgeSteps = 120;
// Runs up to this long are too short to be told apart anyway.
constexpr double kShortestRun = 1;
// How close to a side a route end counts as lying on it.
constexpr double kOnSide = 3;

// Where a nudged run may go when it would go to `wanted`. A run that starts
// or ends its route meets an east or west side of the end box there (it is
// horizontal) and drags the end along that side, kept a little in from the
// corners; a run lying along a north or south side stays.
std::optional<double> nudged_y(const SceneEdge& e, std::size_t segment, double wanted, const NodeMap& map) {
  double y = wanted;
  const auto slide = [&](const std::string& id, Point end) {
    auto it = map.find(id);
    if (it == map.end()) return true;
    const SceneNode& box = *it->second;
    if (std::abs(end.first - box.x) > kOnSide && std::abs(end.first - (box.x + box.w)) > kOnSide) return false;
    const double inset = std::min(kNudgeGap, box.h / 2);
    y = std::clamp(y, box.y + inset, box.y + box.h - inset);
    return true;
  };
  if (segment == 0 && !slide(e.from, e.points.front())) return std::nullopt;
  if (segment + 2 == e.points.size() && !slide(e.to, e.points.back())) return std::nullopt;
  return y;
}

// Whether the moved route runs through one of its own end boxes where the
// route before did not (a run next to a short end leg pushed into the box).
bool newly_stabs(const SceneEdge& e, std::span<const Point> moved, const NodeMap& map) {
  const auto boxes = end_boxes(map, e);
  if (!boxes) return false;
  const reroute::Ends ends = reroute::ends_of(boxes->source, boxes->target);
  const auto stabs = [&](std::span<const Point> route) {
    return path_stabs_endpoints(route, boxes->source, boxes->target, ends.source_holds, ends.target_holds);
  };
  return stabs(moved) && !stabs(e.points);
}

// The runs already settled, by their y.
class SettledRuns {
 public:
  // Whether a run of another edge overlapping lo..hi lies closer than `gap`
  // to y.
  bool near(std::size_t edge, double y, double lo, double hi, double gap) const {
    for (auto it = by_y_.lower_bound(y - gap); it != by_y_.end() && it->first < y + gap; ++it) {
      const Run& r = it->second;
      if (r.edge != edge && std::min(hi, r.hi) - std::max(lo, r.lo) > 1 && std::abs(r.y - y) < gap) return true;
    }
    return false;
  }
  void add(const Run& r) { by_y_.emplace(r.y, r); }

 private:
  std::multimap<double, Run> by_y_;
};

// A run split in two: the route with a step in the middle of the run, and
// the parts left and right of the step.
struct SplitRun {
  std::vector<Point> route;
  Run left, right;
};

// The route with its run `segment` moved to `left_y` left of x = `split`
// and to `right_y` right of it, joined by a step.
std::vector<Point> route_with_step(std::span<const Point> pts, std::size_t segment, double split, double left_y,
                                   double right_y) {
  const Point p = pts[segment], q = pts[segment + 1];
  const bool rightwards = p.first < q.first;
  const double first_y = rightwards ? left_y : right_y, second_y = rightwards ? right_y : left_y;
  std::vector<Point> route(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(segment));
  route.push_back({p.first, first_y});
  route.push_back({split, first_y});
  route.push_back({split, second_y});
  route.push_back({q.first, second_y});
  route.insert(route.end(), pts.begin() + static_cast<std::ptrdiff_t>(segment) + 2, pts.end());
  return route;
}

// The x range of the boxes the moved route runs into beyond those the route
// crossed already (`before`); none when it runs into none.
std::optional<std::pair<double, double>> blocked_span(std::span<const Point> moved,
                                                      const std::unordered_set<std::string_view>& own,
                                                      const std::vector<Aabb>& before, const BoxIndex& boxes) {
  std::optional<std::pair<double, double>> span;
  for (const Aabb& b : boxes.foreign_boxes(moved, own)) {
    if (std::find(before.begin(), before.end(), b) != before.end()) continue;
    span = span ? std::pair{std::min(span->first, b.min_x), std::max(span->second, b.max_x)}
                : std::pair{b.min_x, b.max_x};
  }
  return span;
}

// A run between two bends that can move neither way as a whole, because a
// box stands on one side along one part of it and another box on the other
// side along another part (a run squeezed between the bottom of one frame
// and the top of the next), moves in two parts: the one up, the other down,
// with a step between the two boxes.
std::optional<SplitRun> split_nudge(const SceneEdge& e, const Run& r, const NodeMap& map, const BoxIndex& boxes,
                                    const SettledRuns& settled) {
  const std::vector<Point>& pts = e.points;
  if (r.segment == 0 || r.segment + 2 >= pts.size()) return std::nullopt;
  const auto ends = end_boxes(map, e);
  if (!ends) return std::nullopt;
  const auto own = own_boxes(map, ends->source, ends->target);
  const std::vector<Aabb> before = boxes.foreign_boxes(pts, own);
  const auto moved_by = [&](double d) {
    std::vector<Point> moved = pts;
    moved[r.segment].second += d;
    moved[r.segment + 1].second += d;
    return moved;
  };
  for (double d = kNudgeStep; d <= 2 * kNudgeStep; d += kNudgeStep) {
    const auto down = blocked_span(moved_by(d), own, before, boxes);
    const auto up = blocked_span(moved_by(-d), own, before, boxes);
    if (!down || !up) continue;
    // Left of the split the run goes the way that is free there.
    double split, left_y, right_y;
    if (up->second + 2 * kNudgeGap < down->first) {
      split = (up->second + down->first) / 2;
      left_y = r.y + d;
      right_y = r.y - d;
    } else if (down->second + 2 * kNudgeGap < up->first) {
      split = (down->second + up->first) / 2;
      left_y = r.y - d;
      right_y = r.y + d;
    } else {
      continue;
    }
    if (split <= r.lo + kNudgeGap || split >= r.hi - kNudgeGap) continue;
    std::vector<Point> route = route_with_step(pts, r.segment, split, left_y, right_y);
    const Run left{r.edge, r.segment, left_y, r.lo, split};
    const Run right{r.edge, r.segment + 2, right_y, split, r.hi};
    if (settled.near(r.edge, left.y, left.lo, left.hi, kNudgeGap) ||
        settled.near(r.edge, right.y, right.lo, right.hi, kNudgeGap))
      continue;
    if (newly_foreign(e, route, map, &boxes) || newly_stabs(e, route, map)) continue;
    return SplitRun{std::move(route), left, right};
  }
  return std::nullopt;
}

// Moves each run that still lies on the track of an overlapping run of
// another edge to the nearest free track a few pixels away, where its ends
// may follow and its route crosses no box it did not cross before.
void nudge_shared_runs(std::span<SceneEdge> edges, const NodeMap& map, const BoxIndex& boxes) {
  SettledRuns settled;
  // Runs that cannot move at all settle first, so the runs that share their
  // track are the ones that step aside.
  std::vector<Run> runs = horizontal_runs(edges, kShortestRun);
  const auto pinned = [&](const Run& r) {
    for (double d : {kNudgeStep, -kNudgeStep}) {
      const auto y = nudged_y(edges[r.edge], r.segment, r.y + d, map);
      if (y && std::abs(*y - r.y) > 0.5) return false;
    }
    return true;
  };
  std::stable_partition(runs.begin(), runs.end(), pinned);
  // A moved run stretches or shortens the legs on either side of it; a leg
  // stretched onto the track of another route would only trade one shared
  // track for another.
  RunIndex all_runs(edges);
  const auto legs_shared = [&](std::span<const Point> pts, std::size_t segment, std::size_t edge) {
    const bool before = segment >= 1 && all_runs.shares_track(pts.subspan(segment - 1, 2), edge);
    const bool after = segment + 2 < pts.size() && all_runs.shares_track(pts.subspan(segment + 1, 2), edge);
    return before || after;
  };
  for (Run r : runs) {
    SceneEdge& e = edges[r.edge];
    if (settled.near(r.edge, r.y, r.lo, r.hi, kSameTrack)) {
      bool moved_whole = false;
      for (int step = 1; step <= kNudgeSteps * 2; ++step) {
        const double wanted = r.y + kNudgeStep * ((step + 1) / 2) * (step % 2 ? 1 : -1);
        const auto y = nudged_y(e, r.segment, wanted, map);
        if (!y || settled.near(r.edge, *y, r.lo, r.hi, kNudgeGap)) continue;
        std::vector<Point> moved = e.points;
        moved[r.segment].second = *y;
        moved[r.segment + 1].second = *y;
        if (newly_foreign(e, moved, map, &boxes) || newly_stabs(e, moved, map)) continue;
        if (legs_shared(moved, r.segment, r.edge) && !legs_shared(e.points, r.segment, r.edge)) continue;
        all_runs.replace(r.edge, e.points, moved);
        e.points = std::move(moved);
        r.y = *y;
        moved_whole = true;
        break;
      }
      if (!moved_whole) {
        if (auto split = split_nudge(e, r, map, boxes, settled)) {
          all_runs.replace(r.edge, e.points, split->route);
          e.points = std::move(split->route);
          settled.add(split->left);
          settled.add(split->right);
          continue;
        }
      }
    }
    settled.add(r);
  }
}

// Routes as the next round should see them. Two runs of one route that
// met on one track and were then given different tracks leave a slanted
// joint, which becomes a step of its own; a straight run split by a point in
// its middle would move in halves and leave a jog between them, so such
// points (and any loop) go.
void tidy_routes(std::span<SceneEdge> edges) {
  for (SceneEdge& e : edges) {
    if (e.points.size() >= 2) e.points = ensure_orthogonal_poly(e.points);
    if (e.points.size() >= 3) e.points = cut_loops(e.points);
  }
}

// One orientation of the drawing: its boxes by id and indexed.
struct Drawing {
  explicit Drawing(std::span<const SceneNode> nodes) : map(node_map(nodes)), boxes(nodes) {}
  NodeMap map;
  BoxIndex boxes;
};

void spread_horizontal_runs(std::span<SceneEdge> edges, const Drawing& drawing, bool nudge) {
  if (nudge) nudge_shared_runs(edges, drawing.map, drawing.boxes);
  else assign_corridor_tracks(edges, drawing.map, &drawing.boxes);
}

}  // namespace

void separate_shared_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  const std::vector<SceneNode> quarter = turned(nodes);
  const Drawing upright(nodes), turned_drawing(quarter);
  // Even tracks for bundles first, then single nudges for what still shares
  // a track; every round starts from tidy routes.
  tidy_routes(edges);
  for (int round = 0; round <= kRounds; ++round) {
    const bool nudge = round == kRounds;
    spread_horizontal_runs(edges, upright, nudge);
    // Vertical runs are the horizontal runs of the drawing turned a quarter.
    swap_axes(edges);
    spread_horizontal_runs(edges, turned_drawing, nudge);
    swap_axes(edges);
    if (!nudge) tidy_routes(edges);
  }
  for (SceneEdge& e : edges)
    if (e.points.size() >= 2) e.points = ensure_orthogonal_poly(e.points);
}

}  // namespace borvane::scene::patterns
