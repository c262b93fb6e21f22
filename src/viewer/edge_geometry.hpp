#pragma once
// What the viewer draws for each edge: the polyline (the routed points, or
// for an unrouted edge a straight line between the two boxes' borders) and
// the box of its label, in scene coordinates. Label boxes are the engine's:
// a label's text box, or for a trunk edge of the nested view the note box
// the engine spreads its notes by; a label the scene left unplaced is placed
// by the engine's placer.
#include <optional>
#include <vector>

#include "viewer/scene_reader.hpp"
#include "viewer/scene_tree.hpp"

namespace borvane::viewer {

struct EdgeLabel {
  double x = 0;  // left end of the first line's baseline
  double y = 0;
  Aabb box;      // where its chip (or note) is drawn and hovered
};

struct DrawnEdge {
  std::vector<Point> route;  // empty: nothing to draw (unknown node, overlapping boxes)
  std::optional<EdgeLabel> label;
  bool note = false;         // the label is a trunk note
  bool label_clear = false;  // the label covers nothing and sits by its route (label_clearance.hpp)
};

// The room arrowheads and diamonds take around a route's ends.
inline constexpr double kArrowRoom = 12;

// Where the straight line from the centre of `from` towards the centre of
// `to` leaves `from` and enters `to`; nullopt when the boxes overlap.
std::optional<std::pair<Point, Point>> border_to_border(const Aabb& from, const Aabb& to);

// The drawn geometry of every edge, in edge order, with the labels where
// the scene (or the engine's placer) put them; whether each may be drawn
// there is decided after (label_clearance.hpp).
std::vector<DrawnEdge> drawn_edges(const scene::SceneGraph& graph, const SceneTree& tree);

// The route (with room for its end marks) and the label of a drawn edge
// together; the edge must have a route.
Aabb drawn_bounds(const DrawnEdge& drawn);

// The box of a label at (x, y) as drawn: a note box or a text box.
Aabb label_box_at(const std::string& label, double x, double y, bool note);

}  // namespace borvane::viewer
