/*
 * This converts scene JSON into the engine's records. read_scene parses the text and checks that
 * it is an object. It then resets out and reads mode, focus and size, followed by the nodes, edges
 * and ports arrays in that order, skipping entries that are not objects. Each read_* helper takes
 * fields by name with a default, so a bad field loses only itself. Every coordinate passes through
 * clamped.
 */
#include "viewer/scene_reader.hpp"

#include <algorithm>
#include <cmath>

#include "viewer/json_value.hpp"

namespace borvane::viewer {

namespace {

using Type = JsonValue::Type;
using scene::EdgeKind;
using scene::ElementKind;
using scene::SceneLayer;

// The items of a member that should be an array; none otherwise.
const std::vector<JsonValue>& array_items(const JsonValue& object, std::string_view key) {
  // A static empty vector, so the returned reference stays valid when the member is missing or not
  // an array.
  static const std::vector<JsonValue> kNone;
  const JsonValue* v = object.find(key);
  return v != nullptr && v->type == Type::Array ? v->items : kNone;
}

std::optional<std::string> optional_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.find(key);
  if (v == nullptr || v->type != Type::String) return std::nullopt;
  // A present value that is not a string reads as absent; it is not converted.
  return v->text;
}

// Coordinates beyond this are no drawing's: they are clamped, so that sums
// of coordinates stay finite.
constexpr double kFarthest = 1e7;

// NaN and infinities become 0 rather than a bound; finite values clamp, e.g. 3e8 becomes 1e7.
double clamped(double v) { return std::isfinite(v) ? std::clamp(v, -kFarthest, kFarthest) : 0; }

// A coordinate; a missing, null or non-finite number reads as 0.
double coordinate(const JsonValue& object, std::string_view key) { return clamped(object.number_or(key, 0)); }

scene::SceneNode read_node(const JsonValue& v) {
  scene::SceneNode node;
  node.id = v.text_or("id", "");
  node.kind = ElementKind::from_text(v.text_or("kind", "")).value_or(ElementKind::External);
  node.layer = SceneLayer::from_text(v.text_or("layer", "")).value_or(SceneLayer::Context);
  node.name = v.text_or("name", "");
  node.parent_id = optional_text(v, "parent_id");
  node.group = v.bool_or("group", false);
  const double depth = v.number_or("depth", 0);
  // Truncates toward zero (2.7 gives 2); negative, zero, NaN and values from 1e6 up read as 0.
  node.depth = depth > 0 && depth < 1e6 ? static_cast<std::uint32_t>(depth) : 0;
  node.x = coordinate(v, "x");
  node.y = coordinate(v, "y");
  // Negative sizes become 0, so a box never inverts.
  node.w = std::fmax(coordinate(v, "w"), 0);
  node.h = std::fmax(coordinate(v, "h"), 0);
  for (const JsonValue& line : array_items(v, "members")) {
    // Non-string member lines are dropped.
    if (line.type == Type::String) node.members.push_back(line.text);
  }
  node.stereotype = optional_text(v, "stereotype");
  node.url = optional_text(v, "url");
  return node;
}

scene::SceneEdge read_edge(const JsonValue& v) {
  scene::SceneEdge edge;
  edge.id = v.text_or("id", "");
  edge.from = v.text_or("from", "");
  edge.to = v.text_or("to", "");
  edge.label = v.text_or("label", "");
  for (const JsonValue& p : array_items(v, "points")) {
    // A point needs an array of at least two items; extra items are ignored.
    if (p.type != Type::Array || p.items.size() < 2) continue;
    const JsonValue& x = p.items[0];
    const JsonValue& y = p.items[1];
    // A pair with a non-number or non-finite item is skipped whole, unlike coordinate(), which
    // reads such values as 0.
    if (x.type == Type::Number && y.type == Type::Number && std::isfinite(x.number) && std::isfinite(y.number)) {
      edge.points.emplace_back(clamped(x.number), clamped(y.number));
    }
  }
  edge.from_port = v.text_or("from_port", "");
  edge.to_port = v.text_or("to_port", "");
  edge.label_x = coordinate(v, "label_x");
  edge.label_y = coordinate(v, "label_y");
  edge.edge_kind = EdgeKind::from_text(v.text_or("edge_kind", "")).value_or(EdgeKind::None);
  return edge;
}

scene::ScenePort read_port(const JsonValue& v) {
  return {v.text_or("id", ""), v.text_or("node_id", ""), coordinate(v, "x"), coordinate(v, "y")};
}

}  // namespace

bool read_scene(std::string_view json, scene::SceneGraph& out, std::string& error) {
  JsonValue root;
  // On failure out keeps whatever it held before.
  if (!parse_json(json, root, error)) return false;
  if (root.type != Type::Object) {
    error = "the scene is not a JSON object";
    return false;
  }
  // Reset so nothing of a previous scene survives.
  out = scene::SceneGraph{};
  out.mode = scene::ViewMode::from_text(root.text_or("mode", "")).value_or(scene::ViewMode::Layer);
  out.focus = optional_text(root, "focus");
  out.width = coordinate(root, "width");
  out.height = coordinate(root, "height");
  for (const JsonValue& v : array_items(root, "nodes")) {
    if (v.type == Type::Object) out.nodes.push_back(read_node(v));
  }
  for (const JsonValue& v : array_items(root, "edges")) {
    if (v.type == Type::Object) out.edges.push_back(read_edge(v));
  }
  for (const JsonValue& v : array_items(root, "ports")) {
    if (v.type == Type::Object) out.ports.push_back(read_port(v));
  }
  return true;
}

}  // namespace borvane::viewer
