/*
 * Keeps the straight runs of all routes in two ordered multimaps, horizontal runs keyed by y and
 * vertical runs keyed by x, each entry holding its span and the index of its edge. The constructor
 * adds every route; crowds and shares_track walk a candidate route's runs and ask near about runs
 * of other edges in the same orientation. replace has to be given exactly the points that were
 * added for that edge, because remove finds entries by edge and exact span.
 */
#include "scene/repair/run_index.hpp"

#include <algorithm>
#include <cmath>

namespace borvane::scene::patterns {

namespace {

// Runs closer than this are drawn as one line; shorter overlaps do not count.
constexpr double kSameTrack = 1;
// A segment is straight along an axis when it moves less than this across it.
constexpr double kFlat = 0.05;

// Calls f(lines-is-rows, at, lo, hi) for every straight segment of the route.
template <class F>
void for_each_run(std::span<const Point> route, F&& f) {
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const Point p = route[i], q = route[i + 1];
    const bool flat_y = std::abs(p.second - q.second) < kFlat, flat_x = std::abs(p.first - q.first) < kFlat;
    // A segment flat on both axes (two near-equal points) or on neither (a slant) yields no run.
    if (flat_y && !flat_x) f(true, p.second, std::min(p.first, q.first), std::max(p.first, q.first));
    else if (flat_x && !flat_y) f(false, p.first, std::min(p.second, q.second), std::max(p.second, q.second));
  }
}

}  // namespace

RunIndex::RunIndex(std::span<const SceneEdge> edges) {
  for (std::size_t e = 0; e < edges.size(); ++e) add(e, edges[e].points);
}

bool RunIndex::near(const Lines& lines, double at, double lo, double hi, std::size_t edge, double gap) {
  // The scan starts at the first key not below at - gap and stops before at + gap; the abs test
  // then drops the lower bound itself: with gap 1 and at 10, a run at y 9 is visited but not
  // counted.
  for (auto it = lines.lower_bound(at - gap); it != lines.end() && it->first < at + gap; ++it) {
    const Entry& r = it->second;
    // Runs of the same edge never count, and the overlap must exceed 1: spans 0..10 and 9.5..20
    // overlap by 0.5 and pass.
    if (r.edge != edge && std::abs(it->first - at) < gap && std::min(hi, r.hi) - std::max(lo, r.lo) > kSameTrack)
      return true;
  }
  return false;
}

bool RunIndex::crowds(std::span<const Point> route, std::size_t edge, double gap) const {
  bool crowded = false;
  for_each_run(route, [&](bool row, double at, double lo, double hi) {
    crowded = crowded || near(row ? rows_ : columns_, at, lo, hi, edge, gap);
  });
  return crowded;
}

bool RunIndex::shares_track(std::span<const Point> route, std::size_t edge) const {
  return crowds(route, edge, kSameTrack);
}

void RunIndex::add(std::size_t edge, std::span<const Point> route) {
  for_each_run(route, [&](bool row, double at, double lo, double hi) {
    (row ? rows_ : columns_).emplace(at, Entry{lo, hi, edge});
  });
}

void RunIndex::remove(std::size_t edge, std::span<const Point> route) {
  for_each_run(route, [&](bool row, double at, double lo, double hi) {
    Lines& lines = row ? rows_ : columns_;
    auto [first, last] = lines.equal_range(at);
    for (auto it = first; it != last; ++it) {
      // Spans are compared with exact equality, and only the first match is erased, so each run of
      // the route removes one entry.
      if (it->second.edge == edge && it->second.lo == lo && it->second.hi == hi) {
        lines.erase(it);
        return;
      }
    }
  });
}

void RunIndex::replace(std::size_t edge, std::span<const Point> before, std::span<const Point> after) {
  remove(edge, before);
  add(edge, after);
}

}  // namespace borvane::scene::patterns
