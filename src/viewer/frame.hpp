#pragma once
// Draws one frame of a loaded scene into a draw list: what the camera's
// viewport shows, at the camera's zoom (semantic_zoom.hpp), with the hovered
// and selected boxes and routes brought forward and, while something is
// selected, everything unrelated faded.
//
// Order, bottom to top: frames; routes (each on its casing) with their end
// marks; cards, class boxes and summaries; labels; ports; then the hovered
// and selected boxes, routes and labels.
#include "viewer/draw_list.hpp"
#include "viewer/focus.hpp"
#include "viewer/loaded_scene.hpp"

namespace borvane::viewer {

void draw_frame(const LoadedScene& scene, const Camera& camera, const Focus& focus, DrawList& out);

// The camera that shows the whole drawing (its size, or as far as its boxes
// and routes reach) at `scale`, with a margin.
Camera whole_drawing(const scene::SceneGraph& graph, double scale);

}  // namespace borvane::viewer
