#pragma once
// What lies under the pointer in a drawn frame: the box or route drawn
// there at the frame's zoom (a box hidden inside a summarised group cannot
// be hit, the summary can; an open frame is hit on its header band).
#include <cstdint>

#include "viewer/loaded_scene.hpp"

namespace borvane::viewer {

// The topmost box drawn at the scene point, borders included, or kNone.
// With `frames`, an open frame's header band counts; else only cards,
// class boxes and summaries do.
std::int32_t pick_node(const LoadedScene& scene, const ZoomView& zoom, double x, double y, bool frames);

// The route drawn nearest the point, within `tolerance`, or whose drawn
// label holds it (distance 0); the later edge on a tie; kNone for none.
// Routes are drawn below the boxes, so a point inside a box hits only labels.
std::int32_t pick_edge(const LoadedScene& scene, const ZoomView& zoom, double x, double y, double tolerance);

// Whether a label is drawn at this zoom (readable, clear of everything).
bool label_drawn(const LoadedScene& scene, const ZoomView& zoom, std::size_t edge);

}  // namespace borvane::viewer
