#include "scene/views/route_levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "scene/geom/collision.hpp"

namespace borvane::scene {

namespace {

// A level keeps this far from the box it passes: the router's clearance and
// obstacle margin, and the 20 of its route over the top.
constexpr double kLevelDistance = 30;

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
  }

  // Whether a segment of the route runs through a box other than the two ends.
  bool crosses_other(std::span<const Point> route, const SceneNode* a, const SceneNode* b) const {
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
      const Point p = route[i], q = route[i + 1];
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
  std::vector<Entry> boxes_;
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

// The horizontal runs of all routes by track, to find the runs a track
// already holds.
class Tracks {
 public:
  explicit Tracks(std::span<const SceneEdge> edges) {
    for (std::size_t e = 0; e < edges.size(); ++e)
      for (std::size_t i = 0; i + 1 < edges[e].points.size(); ++i)
        if (const auto run = run_of(edges[e].points, i)) add(*run, e);
  }

  struct Run {
    double y, lo, hi;
  };

  // The run of segment i, when it is horizontal.
  static std::optional<Run> run_of(std::span<const Point> pts, std::size_t i) {
    const Point p = pts[i], q = pts[i + 1];
    if (std::abs(p.second - q.second) >= kFlat || std::abs(p.first - q.first) < kFlat) return std::nullopt;
    return Run{p.second, std::min(p.first, q.first), std::max(p.first, q.first)};
  }

  // Whether a run of another edge lies on the track of `run` (less than 1
  // apart) and overlaps it by more than 1.
  bool shared(const Run& run, std::size_t edge) const {
    for (auto it = by_track_.lower_bound(run.y - 1); it != by_track_.end() && it->first < run.y + 1; ++it) {
      const auto& [other, owner] = it->second;
      if (owner != edge && std::abs(it->first - run.y) < 1 && std::min(run.hi, other.hi) - std::max(run.lo, other.lo) > 1)
        return true;
    }
    return false;
  }

  void move(const Run& from, const Run& to, std::size_t edge) {
    for (auto it = by_track_.lower_bound(from.y); it != by_track_.end() && it->first == from.y; ++it) {
      if (it->second.second == edge && it->second.first.lo == from.lo && it->second.first.hi == from.hi) {
        by_track_.erase(it);
        break;
      }
    }
    add(to, edge);
  }

 private:
  static constexpr double kFlat = 0.05;
  void add(const Run& run, std::size_t edge) { by_track_.emplace(run.y, std::pair{run, edge}); }
  std::multimap<double, std::pair<Run, std::size_t>> by_track_;
};

}  // namespace

std::size_t move_shared_runs_to_free_levels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  constexpr double kStep = 7;
  constexpr int kSteps = 70;
  std::unordered_map<std::string_view, const SceneNode*> by_id;
  for (const SceneNode& n : nodes) by_id.emplace(n.id, &n);
  const LeafBoxes boxes(nodes);
  Tracks tracks(edges);
  std::size_t moved = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    std::vector<Point>& pts = edges[e].points;
    auto f = by_id.find(edges[e].from), t = by_id.find(edges[e].to);
    if (f == by_id.end() || t == by_id.end()) continue;
    // Runs between two bends: the first and last segments stay at the ports.
    for (std::size_t i = 1; i + 2 < pts.size(); ++i) {
      const auto run = Tracks::run_of(pts, i);
      if (!run || !tracks.shared(*run, e)) continue;
      for (int k = 1; k <= 2 * kSteps; ++k) {
        const double y = run->y + (k % 2 == 1 ? -1 : 1) * kStep * ((k + 1) / 2);
        const Tracks::Run candidate{y, run->lo, run->hi};
        if (tracks.shared(candidate, e)) continue;
        const std::array<Point, 4> around{pts[i - 1], Point{pts[i].first, y}, Point{pts[i + 1].first, y}, pts[i + 2]};
        if (boxes.crosses_other(around, f->second, t->second)) continue;
        pts[i].second = y;
        pts[i + 1].second = y;
        tracks.move(*run, candidate, e);
        ++moved;
        break;
      }
    }
  }
  return moved;
}

std::size_t move_to_free_levels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, double stub) {
  std::unordered_map<std::string_view, const SceneNode*> by_id;
  std::vector<double> levels;
  for (const SceneNode& n : nodes) {
    by_id.emplace(n.id, &n);
    if (n.group) continue;
    levels.push_back(n.y - kLevelDistance);
    levels.push_back(n.y + n.h + kLevelDistance);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const LeafBoxes boxes(nodes);

  std::size_t moved = 0;
  for (SceneEdge& e : edges) {
    if (e.points.size() < 2) continue;
    auto f = by_id.find(e.from), t = by_id.find(e.to);
    if (f == by_id.end() || t == by_id.end()) continue;
    const SceneNode* source = f->second;
    const SceneNode* target = t->second;
    if (!boxes.crosses_other(e.points, source, target)) continue;
    const Point from = e.points.front(), to = e.points.back();
    const Point s = stub_out(*source, from, stub), x = stub_out(*target, to, stub);
    std::vector<Point> best;
    for (double level : levels) {
      std::vector<Point> route{from, s, {s.first, level}, {x.first, level}, x, to};
      if (!best.empty() && length_of(route) >= length_of(best)) continue;
      if (!boxes.crosses_other(route, source, target)) best = std::move(route);
    }
    if (best.empty()) continue;
    e.points = std::move(best);
    ++moved;
  }
  return moved;
}

}  // namespace borvane::scene
