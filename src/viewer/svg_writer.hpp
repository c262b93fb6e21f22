#pragma once
// Writes a draw list as a standalone SVG document: one element per
// primitive, in drawing order, in the list's camera (its viewport is the
// document's size). The page's "Download SVG" and the command line export
// both write with it, so an export shows what the canvas shows.
//
// Boxes carry data-node="<element id>", routes and labels
// data-edge="<relationship id>"; every element carries its role as class.
// Plain C++: no JSON, git or platform library.
#include <string>

#include "scene/records.hpp"
#include "viewer/draw_list.hpp"

namespace borvane::viewer {

std::string write_svg(const DrawList& list, const scene::SceneGraph& graph);

}  // namespace borvane::viewer
