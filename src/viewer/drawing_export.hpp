#pragma once
// The whole drawing of a scene as an SVG document: what the viewer draws at
// a given zoom, with nothing hovered or selected, framed with a margin.
#include <string>

#include "scene/records.hpp"

namespace borvane::viewer {

std::string drawing_svg(const scene::SceneGraph& graph, double scale = 1);

}  // namespace borvane::viewer
