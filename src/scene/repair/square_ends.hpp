#pragma once
// Routes meet their boxes square. A route whose first or last leg runs along
// the side of its end box looks as if it were glued to the border. When the
// leg stays on that side, the end moves to where the leg turns away; when it
// runs past a corner, the end moves round the corner onto the next side, a
// few pixels in, and the leg moves with it. No change is made that would
// carry the route into a box it did not cross before or through one of its
// end boxes; after the runs are separated, none either that would put a leg
// on the track of another route.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene::reroute {

// Whether a squared leg may land on the track of another route: before the
// runs are separated it may (they move apart afterwards), after it may not.
enum class Tracks { MayShare, KeepApart };

// Squares the route ends in place; returns how many routes changed.
std::size_t square_route_ends(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, Tracks tracks);

}  // namespace borvane::scene::reroute
