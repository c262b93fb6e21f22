#pragma once
// The scene as the viewer holds it: the records of the scene JSON (boxes,
// routed connections, attachment points and the drawing size), read
// tolerantly so that a missing or mistyped field only loses that field.
//
// These mirror the layout engine's SceneNode/SceneEdge/ScenePort records
// field for field, minus what the viewer never needs; they are kept apart so
// that the WebAssembly build depends on nothing outside the standard library
// and the collision module. Once the engine's records live in a header of
// their own, both could share them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The engine's boxes and grid index. The header lives in scene/geom/ once
// the engine's folders are reorganised, directly in scene/ before that.
#if __has_include("scene/geom/collision.hpp")
#include "scene/geom/collision.hpp"
#else
#include "scene/collision.hpp"
#endif

namespace borvane::viewer {

using scene::Aabb;
using scene::Point;

struct ViewerNode {
  std::string id;
  std::string kind;
  std::string layer;
  std::string name;
  std::optional<std::string> parent_id;
  bool group = false;  // a frame with a header band that holds other boxes
  unsigned depth = 0;
  Aabb box;
  std::vector<std::string> members;
  std::optional<std::string> stereotype;
  std::optional<std::string> url;
};

struct ViewerEdge {
  std::string id;
  std::string from;
  std::string to;
  std::string label;
  std::vector<Point> points;  // empty when the edge is not routed
  std::string from_port;
  std::string to_port;
  double label_x = 0;
  double label_y = 0;
  std::string edge_kind;
};

struct ViewerPort {
  std::string id;
  std::string node_id;
  double x = 0;
  double y = 0;
};

struct ViewerScene {
  std::string mode;
  double width = 0;
  double height = 0;
  std::vector<ViewerNode> nodes;  // drawing order: parents before children
  std::vector<ViewerEdge> edges;
  std::vector<ViewerPort> ports;
};

// Reads a scene JSON text. Fails (false, with `error`) only when the text is
// not JSON or not an object; unknown keys are ignored, a missing or
// non-finite coordinate reads as 0, and coordinates are clamped to ±1e7.
bool read_scene(std::string_view json, ViewerScene& out, std::string& error);

}  // namespace borvane::viewer
