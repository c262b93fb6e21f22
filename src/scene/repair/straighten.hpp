#pragma once
// Fewer bends. Every route first loses its detours (loops, spikes, steps off
// a line it comes back to). Then a route whose two ends could be joined by a
// straight run, an L (one bend) or a Z (two bends) leaving and entering its
// boxes the way it does now is replaced by the simplest such shape that keeps
// clear of every box it does not belong to and is no longer than the route it
// replaces. A route that still winds is tried afresh on the lanes between
// the boxes.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::reroute {

// Straightens the routes in place; returns how many changed.
std::size_t straighten_routes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene::reroute
