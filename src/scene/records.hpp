#pragma once
// The scene records: the layout engine's one output (positioned boxes, routed
// connections, attachment points and the drawing size) and the enumerations
// they carry. Every layout stage reads and writes these records; only the
// JSON writer turns the enumerations into text.
//
// Coordinates: one plane for the whole scene, origin at the top left, x to
// the right, y downwards, display pixels at zoom 1, all absolute.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/enums.hpp"
#include "scene/geom/aabb.hpp"

namespace borvane::scene {

using domain::ElementKind;

// Which drawing a caller asks for: one layer as a grid (the default) or all
// layers as nested boxes. The code view is a layer view.
struct ViewMode {
  enum Value : std::uint8_t { Layer, All };
  static constexpr std::array<std::string_view, 2> texts{"layer", "all"};
  BORVANE_TEXT_ENUM_BODY(ViewMode)

  // Trimmed and ASCII-lower-cased: "landscape_all", "full" and "all" mean
  // All; every other text means Layer. Never fails.
  static ViewMode parse(std::string_view text);
};

// The layer a node is drawn in (the colour of its card).
struct SceneLayer {
  enum Value : std::uint8_t { Context, Container, Component, Code, External };
  static constexpr std::array<std::string_view, 5> texts{"context", "container", "component", "code", "external"};
  BORVANE_TEXT_ENUM_BODY(SceneLayer)
};

// Context for persons and software systems, otherwise the layer named like
// the kind.
SceneLayer layer_of(ElementKind kind);

// The relationship kind an edge is drawn as (its arrowhead); None in the
// layer grid.
struct EdgeKind {
  enum Value : std::uint8_t { None, Composition, Aggregation, Extends, Implements, Assoc };
  static constexpr std::array<std::string_view, 6> texts{"",           "composition", "aggregation",
                                                         "extends",    "implements",  "assoc"};
  BORVANE_TEXT_ENUM_BODY(EdgeKind)
};

// One box per visible element.
struct SceneNode {
  std::string id;
  ElementKind kind;
  SceneLayer layer;
  std::string name;
  std::optional<std::string> parent_id;  // as stored in the model
  bool group = false;                    // contains other boxes: drawn as a frame with a header
  std::uint32_t depth = 0;               // 0 for a top-level box
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  std::vector<std::string> members;       // UML member lines of a code element
  std::optional<std::string> stereotype;  // class stereotype of a code element
  std::optional<std::string> url;
};

// One connection, routed from the source border to the target border.
struct SceneEdge {
  std::string id;
  std::string from;
  std::string to;
  std::string label;
  std::vector<Point> points;  // empty when not routed
  std::string from_port;
  std::string to_port;
  // Left end of the label text on the baseline of its first line.
  double label_x = 0;
  double label_y = 0;
  EdgeKind edge_kind;
};

// The attachment point of an edge end, on its node's border.
struct ScenePort {
  std::string id;
  std::string node_id;
  double x = 0;
  double y = 0;
};

struct SceneGraph {
  ViewMode mode;
  std::optional<std::string> focus;
  double width = 0;
  double height = 0;
  std::vector<SceneNode> nodes;  // drawing order: a parent always precedes its children
  std::vector<SceneEdge> edges;
  std::vector<ScenePort> ports;
};

}  // namespace borvane::scene
