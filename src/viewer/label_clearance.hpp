#pragma once
// Which labels the viewer may draw: a label covers no box (a card, or a
// frame's header band and border), no port diamond and no label accepted
// before it, and sits next to its own route. Labels are taken in the
// engine's placement order; one that fails is placed again by the engine's
// placer around the labels accepted so far, and is left undrawn (shown only
// for a hovered or selected route) when it fails again.
#include <vector>

#include "viewer/edge_geometry.hpp"

namespace borvane::viewer {

// The height of a frame's header band as drawn, and the half side of the
// square a port's diamond is drawn in.
inline constexpr double kFrameHeader = 32;
inline constexpr double kPortHalf = 4.5;
// How far (scene units) a label's box may lie from its route and still read as its label.
inline constexpr double kLabelReach = 28;

// Sets label_clear of every edge, whether its label may be drawn; labels
// that are placed again are moved in `edges`.
void clear_labels(const scene::SceneGraph& graph, std::vector<DrawnEdge>& edges);

// The boxes a drawn label must not cover for one node, and for one port.
std::vector<Aabb> drawn_obstacles_of(const scene::SceneNode& node);
Aabb port_diamond_box(const scene::ScenePort& port);

// The distance between a box and a polyline (0 when they meet).
double distance_to_route(const Aabb& box, const std::vector<Point>& route);

}  // namespace borvane::viewer
