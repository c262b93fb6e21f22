#pragma once
// Routes over the top, moved to a free level. When the port-to-port router
// finds no way between the class boxes of the code view (links along a row
// of boxes run along their borders, so a row is never passed), a route goes
// straight out of both ports, up to 20 above the highest box and across. In
// two rows, its legs from the lower row run through the upper one. Another
// level often serves: just above or below a row, or in the channel between
// the rows.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene {

// For every edge whose route runs through a box that is not one of its ends
// (frames aside), tries the route that leaves both ends by a stub of length
// `stub` and crosses at a level 30 above or below any box, and takes the
// shortest that runs through no such box. Returns how many routes moved.
std::size_t move_to_free_levels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, double stub);

// Moves every horizontal run between two bends that shares its track with a
// run of another edge to the nearest free track a multiple of 10 away, the
// shortest runs first and outwards first (away from the boxes its legs lead
// to), where its route runs through no box that is not one of its ends.
// Nested runs thus stack with the longer outside and their legs do not
// cross. Returns how many runs moved.
std::size_t stack_shared_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene
