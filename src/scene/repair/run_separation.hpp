#pragma once
// Routes of different edges that share a track look like one line. After the
// last route changes, overlapping parallel runs are moved onto tracks of
// their own: horizontal runs by the corridor-track rule of the route
// patterns, and vertical runs by the same rule turned a quarter (a run that
// ends its route slides along a north or south side, never off an east or
// west one). A run that still shares a track then steps to the nearest free
// track a few pixels aside, runs that cannot move at all keeping theirs. No
// run moves where its route would cross a box it did not cross before.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::patterns {

void separate_shared_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

}  // namespace borvane::scene::patterns
