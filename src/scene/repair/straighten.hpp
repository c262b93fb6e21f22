#pragma once
// Fewer bends: a route whose two ends could be joined by a straight run, an
// L (one bend) or a Z (two bends) leaving and entering its boxes the way it
// does now is replaced by the simplest such shape that keeps clear of every
// box it does not belong to and is no longer than the route it replaces.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::reroute {

// Straightens the routes in place; returns how many changed.
std::size_t straighten_routes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene::reroute
