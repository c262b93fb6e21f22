#pragma once
// What the viewer draws for each edge: the polyline (the routed points, or
// for an unrouted edge a straight line between the two boxes' borders) and
// the box of its label, in scene coordinates.
#include <optional>
#include <string_view>
#include <vector>

#include "viewer/viewer_scene.hpp"

namespace borvane::viewer {

// Font size of edge labels, and the room arrowheads and diamonds take
// around a route's ends.
inline constexpr double kLabelFont = 10;
inline constexpr double kArrowRoom = 12;

struct EdgeLabel {
  double x = 0;  // left end of the first line's baseline
  double y = 0;
  Aabb box;      // where its chip (or note) is drawn and hovered
};

struct DrawnEdge {
  std::vector<Point> route;  // empty: nothing to draw (unknown node, overlapping boxes)
  std::optional<EdgeLabel> label;
  bool note = false;         // the label is a trunk note (see trunk_notes.hpp)
  Aabb bounds;               // route, arrow room and label together
};

// Width of a text at a font size, by the layout engine's per-character
// estimate: 0.66 for A-Z, 0.56 for a-z and 0-9, 0.40 for anything else; a
// text of several lines is as wide as its widest line.
double text_width(std::string_view text, double font);

// The box of a text whose first baseline starts at (x, y): 2 to the left,
// 0.85 font sizes above, 8 wider than the text and 1.2 font sizes per line.
Aabb text_box(std::string_view text, double x, double y, double font);

// Where the straight line from the centre of `from` towards the centre of
// `to` leaves `from` and enters `to`; nullopt when the boxes overlap.
std::optional<std::pair<Point, Point>> border_to_border(const Aabb& from, const Aabb& to);

// The drawn geometry of every edge, in edge order.
std::vector<DrawnEdge> drawn_edges(const ViewerScene& scene);

}  // namespace borvane::viewer
