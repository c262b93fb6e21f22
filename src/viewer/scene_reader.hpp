#pragma once
// Reads a scene JSON text into the layout engine's own records, so that the
// viewer measures, places and hit-tests with the engine's code. Reading is
// tolerant: a missing or mistyped field only loses that field.
#include <string>
#include <string_view>

#include "scene/records.hpp"

namespace borvane::viewer {

using scene::Aabb;
using scene::Point;

// Reads a scene JSON text. Fails (false, with `error`) only when the text is
// not JSON or not an object. Unknown keys are ignored; a missing or
// non-finite coordinate reads as 0 and coordinates are clamped to ±1e7; an
// unknown kind reads as an external system, an unknown layer as the context
// layer, an unknown relation kind as none, an unknown mode as the layer view.
bool read_scene(std::string_view json, scene::SceneGraph& out, std::string& error);

// The box of a node.
inline Aabb box_of(const scene::SceneNode& node) { return Aabb::from_rect(node.x, node.y, node.w, node.h); }

}  // namespace borvane::viewer
