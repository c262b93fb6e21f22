#pragma once
// What the code view's layout passes leave wrong, mended after the last
// pass: a route over the top of everything when the router found no way
// between the class boxes crosses the boxes in its path, and such routes
// share one track above the row; labels then land on each other. The repair
// stages of the nested view take plain edges and nodes, so they serve here.
#include "scene/records.hpp"

namespace borvane::scene {

// Moves routes off class boxes that are not their ends (to a free level,
// else rerouted on lanes), moves routes that share a track onto tracks of
// their own, then places the labels afresh and moves those that still cover
// a box, a port or another label. `stub` is the routing stub length.
void mend_code_view(SceneGraph& graph, double stub);

}  // namespace borvane::scene
