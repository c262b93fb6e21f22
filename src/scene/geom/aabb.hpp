#pragma once
// Points and axis-aligned boxes of the scene plane, and the one box-overlap
// test every stage shares.
#include <utility>

namespace borvane::scene {

// A point of the scene plane, (x, y); routes are lists of them.
using Point = std::pair<double, double>;

// A closed box: its border belongs to it.
struct Aabb {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;

  // The box of a rectangle given as top-left corner and size.
  static constexpr Aabb from_rect(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
  // The box grown by `margin` on all four sides.
  constexpr Aabb expanded(double margin) const {
    return {min_x - margin, min_y - margin, max_x + margin, max_y + margin};
  }
  bool operator==(const Aabb&) const = default;
};

// The smallest box holding both.
constexpr Aabb united(const Aabb& a, const Aabb& b) {
  return {a.min_x < b.min_x ? a.min_x : b.min_x, a.min_y < b.min_y ? a.min_y : b.min_y,
          a.max_x > b.max_x ? a.max_x : b.max_x, a.max_y > b.max_y ? a.max_y : b.max_y};
}

// Whether the interiors of two boxes overlap: touching borders do not count.
constexpr bool strictly_overlaps(const Aabb& a, const Aabb& b) {
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

}  // namespace borvane::scene
