#pragma once
// A router on lanes: the shortest orthogonal route between two box-side
// points over the grid of lines through every blocked box's borders and the
// two ends, with a cost per bend. Unlike the port-to-port router, whose
// visibility graph has no point between two boxes of one row or column
// (links along a row of equal boxes run along their borders and count as
// crossing them), the lanes run through every gap, so a free way round a
// packed group is always found when one exists.
#include <optional>
#include <span>
#include <vector>

#include "scene/geom/aabb.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene {

// One end of a lane route: the point and the direction of the route's move
// at that end (for the source, the first move; for the target, the last
// one), given as the side whose outward direction it is.
struct LaneEnd {
  Point at;
  PortSide heading = PortSide::North;
};

struct LaneRouteOptions {
  double bend_cost = 40;     // added to the length for every turn
  double stub = 20;          // a lane this far out of each end, for the first turn
  std::size_t max_nodes = 250'000;  // larger grids are not searched
};

// The route from `from` to `to` that crosses the interior of no box of
// `blocked` (running along a border is allowed), or none when there is none
// or the grid is too large. Callers grow the boxes by the clearance they
// want kept.
std::optional<std::vector<Point>> route_on_lanes(LaneEnd from, LaneEnd to, std::span<const Aabb> blocked,
                                                 const LaneRouteOptions& options = {});

}  // namespace borvane::scene
