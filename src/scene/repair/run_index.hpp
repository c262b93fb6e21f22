#pragma once
// The straight runs of all routes, horizontal ones by their y and vertical
// ones by their x, to tell whether a changed route would lie on the track of
// another: two runs closer than 1 that overlap by more than 1 are drawn as
// one line.
#include <cstddef>
#include <map>
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::patterns {

class RunIndex {
 public:
  explicit RunIndex(std::span<const SceneEdge> edges);

  // Whether a segment of `route` lies on the track of a run of another edge.
  bool shares_track(std::span<const Point> route, std::size_t edge) const;

  // Whether a run of another edge that overlaps a segment of `route` by
  // more than 1 lies closer than `gap` to that segment's track.
  bool crowds(std::span<const Point> route, std::size_t edge, double gap) const;

  // Edge `edge` now runs along `after` instead of `before`.
  void replace(std::size_t edge, std::span<const Point> before, std::span<const Point> after);

  // The runs of `route` join or leave the index as runs of edge `edge`.
  void add(std::size_t edge, std::span<const Point> route);
  void remove(std::size_t edge, std::span<const Point> route);

 private:
  struct Entry {
    double lo, hi;
    std::size_t edge;
  };
  using Lines = std::multimap<double, Entry>;

  static bool near(const Lines& lines, double at, double lo, double hi, std::size_t edge, double gap);

  Lines rows_;     // horizontal runs by y
  Lines columns_;  // vertical runs by x
};

}  // namespace borvane::scene::patterns
