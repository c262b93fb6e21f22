#include "scene/views/route_levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "scene/geom/collision.hpp"
#include "scene/repair/run_index.hpp"

namespace borvane::scene {

namespace {

// A level keeps this far from the box it passes: the router's clearance and
// obstacle margin, and the 20 of its route over the top.
constexpr double kLevelDistance = 30;

// Shared runs stack on tracks this far apart, a little farther than the
// corridor width of the later track spreading, so that it leaves the stack
// as it is; up to this many tracks each way.
constexpr double kStackStep = 10;
constexpr int kStackSteps = 2000;

Aabb box_of(const SceneNode& n) { return Aabb::from_rect(n.x, n.y, n.w, n.h); }

// The boxes a route may not cross, by left side, for the test of one
// segment against only the boxes within its horizontal extent.
class LeafBoxes {
 public:
  explicit LeafBoxes(std::span<const SceneNode> nodes) {
    for (const SceneNode& n : nodes) {
      if (n.group) continue;
      boxes_.push_back({box_of(n), &n});
      widest_ = std::max(widest_, n.w);
    }
    std::sort(boxes_.begin(), boxes_.end(), [](const Entry& l, const Entry& r) { return l.box.min_x < r.box.min_x; });
    bands_ = covered_bands();
  }

  // Whether a segment of the route runs through a box other than the two ends.
  bool crosses_other(std::span<const Point> route, const SceneNode* a, const SceneNode* b) const {
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
      const Point p = route[i], q = route[i + 1];
      if (p.second == q.second && !in_band(p.second)) continue;
      const double lo = std::min(p.first, q.first), hi = std::max(p.first, q.first);
      auto it = std::partition_point(boxes_.begin(), boxes_.end(),
                                     [&](const Entry& e) { return e.box.min_x < lo - widest_ - 1; });
      for (; it != boxes_.end() && it->box.min_x <= hi + 1; ++it) {
        if (it->node == a || it->node == b) continue;
        if (segment_hits_aabb(it->box, p.first, p.second, q.first, q.second)) return true;
      }
    }
    return false;
  }

 private:
  struct Entry {
    Aabb box;
    const SceneNode* node;
  };
  // The heights the boxes cover, as disjoint closed bands sorted by top: a
  // horizontal segment outside them runs through no box however long it
  // is, which spares the scan along a long row of boxes.
  std::vector<std::pair<double, double>> covered_bands() const {
    std::vector<std::pair<double, double>> spans;
    for (const Entry& e : boxes_) spans.emplace_back(e.box.min_y, e.box.max_y);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> bands;
    for (const auto& span : spans) {
      if (!bands.empty() && span.first <= bands.back().second) bands.back().second = std::max(bands.back().second, span.second);
      else bands.push_back(span);
    }
    return bands;
  }

  bool in_band(double y) const {
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](double v, const auto& b) { return v < b.first; });
    return it != bands_.begin() && y <= std::prev(it)->second;
  }

  std::vector<Entry> boxes_;
  std::vector<std::pair<double, double>> bands_;
  double widest_ = 0;
};

// The point `stub` straight out of the side of `box` that `end` lies on.
Point stub_out(const SceneNode& box, Point end, double stub) {
  const std::array<std::pair<double, Point>, 4> sides{{
      {std::abs(end.second - box.y), {end.first, end.second - stub}},
      {std::abs(end.first - (box.x + box.w)), {end.first + stub, end.second}},
      {std::abs(end.second - (box.y + box.h)), {end.first, end.second + stub}},
      {std::abs(end.first - box.x), {end.first - stub, end.second}},
  }};
  return std::min_element(sides.begin(), sides.end(), [](auto& l, auto& r) { return l.first < r.first; })->second;
}

double length_of(std::span<const Point> route) {
  double total = 0;
  for (std::size_t i = 1; i < route.size(); ++i)
    total += std::abs(route[i].first - route[i - 1].first) + std::abs(route[i].second - route[i - 1].second);
  return total;
}

// Whether the route climbs over the top of every box: the router's way out
// when it finds none between the boxes runs 20 above the highest of them.
bool over_the_top(std::span<const Point> route, double highest_box) {
  constexpr double kOverTheTop = 20;
  return std::any_of(route.begin(), route.end(), [&](Point p) { return p.second <= highest_box - kOverTheTop; });
}

// A horizontal run between two bends, the way its legs leave it.
struct MiddleRun {
  std::size_t edge, segment;
  double y, lo, hi;
  // Where the run moves to lengthen its legs rather than shorten them:
  // -1 up (both legs hang down to the boxes), +1 down, 0 either way.
  int outward;

  // The run as a segment at height `at`.
  std::array<Point, 2> at(double at_y) const { return {Point{lo, at_y}, Point{hi, at_y}}; }
};

bool horizontal(Point p, Point q) {
  constexpr double kFlat = 0.05;
  return std::abs(p.second - q.second) < kFlat && std::abs(p.first - q.first) >= kFlat;
}

int outward_of(std::span<const Point> pts, std::size_t i) {
  const double y = pts[i].second;
  const bool before_below = pts[i - 1].second > y, after_below = pts[i + 2].second > y;
  if (before_below && after_below) return -1;
  if (!before_below && !after_below) return 1;
  return 0;
}

// The runs between two bends that share their track with a run of another
// edge, shortest first (then in edge and segment order).
std::vector<MiddleRun> shared_middle_runs(std::span<const SceneEdge> edges, const patterns::RunIndex& tracks) {
  std::vector<MiddleRun> runs;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const std::vector<Point>& pts = edges[e].points;
    for (std::size_t i = 1; i + 2 < pts.size(); ++i) {
      const Point p = pts[i], q = pts[i + 1];
      if (!horizontal(p, q) || !tracks.shares_track(std::span(pts).subspan(i, 2), e)) continue;
      runs.push_back({e, i, p.second, std::min(p.first, q.first), std::max(p.first, q.first), outward_of(pts, i)});
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const MiddleRun& l, const MiddleRun& r) { return l.hi - l.lo < r.hi - r.lo; });
  return runs;
}

// The offset of the k-th track tried (k from 0): outward steps first and
// then the other way, or alternating when either way is outward.
double track_offset(int outward, int k, int steps) {
  if (outward == 0) return (k % 2 == 1 ? -1 : 1) * kStackStep * ((k + 1) / 2);
  return k <= steps ? outward * kStackStep * k : -outward * kStackStep * (k - steps);
}

}  // namespace

std::size_t stack_shared_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  std::unordered_map<std::string_view, const SceneNode*> by_id;
  for (const SceneNode& n : nodes) by_id.emplace(n.id, &n);
  const LeafBoxes boxes(nodes);
  patterns::RunIndex tracks(edges);
  const std::vector<MiddleRun> runs = shared_middle_runs(edges, tracks);
  // Every shared run gives up its track and takes the nearest free one in
  // turn, the shortest first: a run spanning another then always lies
  // farther out than it, so their legs do not cross.
  for (const MiddleRun& m : runs) tracks.remove(m.edge, m.at(m.y));
  std::size_t moved = 0;
  for (const MiddleRun& m : runs) {
    std::vector<Point>& pts = edges[m.edge].points;
    auto f = by_id.find(edges[m.edge].from), t = by_id.find(edges[m.edge].to);
    double placed = m.y;
    for (int k = 0; k <= 2 * kStackSteps; ++k) {
      const double y = m.y + track_offset(m.outward, k, kStackSteps);
      if (tracks.crowds(m.at(y), m.edge, kStackStep / 2)) continue;
      const std::array<Point, 4> around{pts[m.segment - 1], Point{pts[m.segment].first, y},
                                        Point{pts[m.segment + 1].first, y}, pts[m.segment + 2]};
      if (f != by_id.end() && t != by_id.end() && boxes.crosses_other(around, f->second, t->second)) continue;
      placed = y;
      break;
    }
    if (placed != m.y) {
      pts[m.segment].second = placed;
      pts[m.segment + 1].second = placed;
      ++moved;
    }
    tracks.add(m.edge, m.at(placed));
  }
  return moved;
}

std::size_t move_to_free_levels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, double stub) {
  std::unordered_map<std::string_view, const SceneNode*> by_id;
  std::vector<double> levels;
  double highest = std::numeric_limits<double>::infinity();
  for (const SceneNode& n : nodes) {
    by_id.emplace(n.id, &n);
    if (n.group) continue;
    levels.push_back(n.y - kLevelDistance);
    levels.push_back(n.y + n.h + kLevelDistance);
    highest = std::min(highest, n.y);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const LeafBoxes boxes(nodes);

  std::size_t moved = 0;
  std::vector<std::pair<double, double>> by_length;  // (route length, level)
  for (SceneEdge& e : edges) {
    if (e.points.size() < 2) continue;
    auto f = by_id.find(e.from), t = by_id.find(e.to);
    if (f == by_id.end() || t == by_id.end()) continue;
    const SceneNode* source = f->second;
    const SceneNode* target = t->second;
    // A route found between the boxes stays. One crossing a box has to go;
    // one over the top of everything stays only when no level is shorter.
    const bool crossing = boxes.crosses_other(e.points, source, target);
    if (!crossing && !over_the_top(e.points, highest)) continue;
    const Point from = e.points.front(), to = e.points.back();
    const Point s = stub_out(*source, from, stub), x = stub_out(*target, to, stub);
    // The shortest level route that runs through no other box: levels by
    // the length of their route, so that usually the first one tried serves.
    const auto route_at = [&](double level) {
      return std::vector<Point>{from, s, {s.first, level}, {x.first, level}, x, to};
    };
    by_length.clear();
    for (double level : levels) by_length.emplace_back(length_of(route_at(level)), level);
    std::stable_sort(by_length.begin(), by_length.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    std::vector<Point> best;
    if (!crossing) best = e.points;
    for (const auto& [length, level] : by_length) {
      if (!best.empty() && length >= length_of(best)) break;
      std::vector<Point> route = route_at(level);
      if (!boxes.crosses_other(route, source, target)) {
        best = std::move(route);
        break;
      }
    }
    if (best.empty() || best == e.points) continue;
    e.points = std::move(best);
    ++moved;
  }
  return moved;
}

}  // namespace borvane::scene
