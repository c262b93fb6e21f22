#pragma once
// How a route meets its end boxes: the side an end lies on, the heading of
// the route there, and whether one end box holds the other (then the route
// runs inside that box instead of leaving it).
#include <algorithm>
#include <array>
#include <cmath>

#include "scene/geom/aabb.hpp"
#include "scene/records.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene::reroute {

// The side of `box` that a route end lies on, the nearest one.
inline PortSide nearest_side(const SceneNode& box, Point p) {
  const std::array<std::pair<double, PortSide>, 4> d{{{std::abs(p.second - box.y), PortSide::North},
                                                      {std::abs(p.first - (box.x + box.w)), PortSide::East},
                                                      {std::abs(p.second - (box.y + box.h)), PortSide::South},
                                                      {std::abs(p.first - box.x), PortSide::West}}};
  return std::min_element(d.begin(), d.end(), [](auto& a, auto& b) { return a.first < b.first; })->second;
}

inline PortSide opposite(PortSide side) { return static_cast<PortSide>((static_cast<int>(side) + 2) % 4); }

// The heading of a route at one end on a side of its box: out of the box at
// the source, into it at the target; reversed for an end box that holds the
// other end, where the route runs inside it.
inline PortSide heading_at(PortSide side, bool holds_other, bool is_source) {
  return holds_other == is_source ? opposite(side) : side;
}

// The middle of one side of a box.
inline Point side_middle(const SceneNode& box, PortSide side) {
  switch (side) {
    case PortSide::North:
      return {box.x + box.w / 2, box.y};
    case PortSide::East:
      return {box.x + box.w, box.y + box.h / 2};
    case PortSide::South:
      return {box.x + box.w / 2, box.y + box.h};
    case PortSide::West:
      return {box.x, box.y + box.h / 2};
  }
  return {box.x, box.y};
}

inline Aabb box_of(const SceneNode& n) { return Aabb::from_rect(n.x, n.y, n.w, n.h); }

inline bool is_inside(const Aabb& outer, const SceneNode& inner) {
  return outer.min_x <= inner.x && inner.x + inner.w <= outer.max_x && outer.min_y <= inner.y &&
         inner.y + inner.h <= outer.max_y;
}

struct Ends {
  bool source_holds = false;  // the source box holds the target box
  bool target_holds = false;
};

inline Ends ends_of(const SceneNode& source, const SceneNode& target) {
  return {is_inside(box_of(source), target), is_inside(box_of(target), source)};
}

}  // namespace borvane::scene::reroute
