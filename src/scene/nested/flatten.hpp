#pragma once
// From the cell tree to scene nodes: flattening into absolute coordinates,
// the normalisation and the drawing size.
#include <span>
#include <vector>

#include "scene/nested/cell.hpp"
#include "scene/records.hpp"

namespace borvane::scene::nested {

// Appends the cell and its subtree in pre-order, with absolute coordinates.
void flatten_cell(const Cell& cell, std::vector<SceneNode>& nodes, double offset_x, double offset_y);

// Shifts the whole drawing right so that nothing (box, route point, label,
// port) lies left of x = 24.
void normalize_horizontally(SceneGraph& graph);

// The same downwards: routes and labels that climb above the boxes (over
// the top of a row, say) would otherwise lie above the drawing, where the
// viewer's fit cannot see them. A drawing that reaches no higher than
// y = 24 is left as it is.
void normalize_vertically(SceneGraph& graph);

// The drawing size: everything drawn plus a margin of 48, at least 528 x 408.
void set_drawing_size(SceneGraph& graph);

}  // namespace borvane::scene::nested
