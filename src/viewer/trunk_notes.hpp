#pragma once
// Trunk notes of the nested all-layers view. The layout writes the label of
// an edge that runs between big boxes or leaves its container (a trunk edge)
// as a note at the middle of the route's longest stretch, stacked so that
// notes do not overlap, and sizes it as a note box rather than a label box.
// The viewer recognises those edges by the same rule, to draw and hit-test
// their labels as the note boxes the layout kept apart.
#include <string_view>
#include <vector>

#include "viewer/viewer_scene.hpp"

namespace borvane::viewer {

// Per edge, whether it is a trunk edge: ends with the same parent are one
// only when both are shells (a container, or a system or component frame);
// other ends are one unless their nearest enclosing container or system is
// the same. Scenes other than the nested view ("mode" "all") have none.
std::vector<bool> trunk_edges(const ViewerScene& scene);

// The note box of a label placed at (x, y): 5.6 per character of its
// longest line plus 12 wide, from 4 left of x; from 11 above y, 12 per line plus 4 high.
Aabb note_box(std::string_view label, double x, double y);

}  // namespace borvane::viewer
