// The functions the WebAssembly module exports to its JavaScript side.
//
// One scene is loaded at a time. JavaScript writes the scene text into the
// input buffer, loads it, then reads the records through flat arrays: the
// numbers, and the texts as one UTF-8 buffer with the spans of each text
// (see text_table.hpp). Pointers stay valid until the next load; arrays
// JavaScript reads must be re-viewed after any call, since the memory can grow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/loaded_scene.hpp"
#include "viewer/text_table.hpp"

#define VIEWER_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using borvane::viewer::Aabb;
using borvane::viewer::LoadedScene;
using borvane::viewer::TextTable;

// JavaScript reads routes and labels as runs of doubles.
static_assert(sizeof(borvane::viewer::Point) == 2 * sizeof(double));
static_assert(sizeof(borvane::viewer::EdgeLabel) == 6 * sizeof(double));

struct State {
  std::vector<char> input;
  std::unique_ptr<LoadedScene> loaded;
  std::string error;
  std::vector<double> node_boxes;   // x, y, w, h per node
  std::vector<std::uint32_t> node_flags;  // group, depth, member count per node
  std::vector<double> port_points;  // x, y per port
  TextTable texts;
  std::vector<std::uint32_t> culled;
};

State& state() {
  static State s;
  return s;
}

// The loaded scene's numbers and texts in the flat layout JavaScript reads.
void flatten(State& s) {
  const auto& scene = s.loaded->scene();
  s.node_boxes.clear();
  s.node_flags.clear();
  for (const auto& node : scene.nodes) {
    const Aabb& b = node.box;
    s.node_boxes.insert(s.node_boxes.end(), {b.min_x, b.min_y, b.max_x - b.min_x, b.max_y - b.min_y});
    s.node_flags.insert(s.node_flags.end(),
                        {node.group ? 1u : 0u, node.depth, static_cast<std::uint32_t>(node.members.size())});
  }
  s.port_points.clear();
  for (const auto& port : scene.ports) s.port_points.insert(s.port_points.end(), {port.x, port.y});
  s.texts = borvane::viewer::text_table(scene);
}

// Whether a scene is loaded and has a record number i of `count`.
bool ready(std::uint32_t i, std::size_t count) { return state().loaded && i < count; }

}  // namespace

VIEWER_EXPORT(viewer_input) char* viewer_input(std::uint32_t size) {
  state().input.resize(size);
  return state().input.data();
}

VIEWER_EXPORT(viewer_load) std::int32_t viewer_load(std::uint32_t size) {
  State& s = state();
  s.loaded.reset();
  s.error.clear();
  if (size > s.input.size()) size = static_cast<std::uint32_t>(s.input.size());
  s.loaded = LoadedScene::load(std::string_view(s.input.data(), size), s.error);
  if (!s.loaded) return 0;
  flatten(s);
  return 1;
}

// The reader's message after a failed load, UTF-8; its length from viewer_error_length.
VIEWER_EXPORT(viewer_error) const char* viewer_error() { return state().error.data(); }
VIEWER_EXPORT(viewer_error_length) std::uint32_t viewer_error_length() {
  return static_cast<std::uint32_t>(state().error.size());
}

VIEWER_EXPORT(viewer_count) std::uint32_t viewer_count(std::uint32_t what) {
  const State& s = state();
  if (!s.loaded) return 0;
  const auto& scene = s.loaded->scene();
  switch (what) {
    case 0: return static_cast<std::uint32_t>(scene.nodes.size());
    case 1: return static_cast<std::uint32_t>(scene.edges.size());
    case 2: return static_cast<std::uint32_t>(scene.ports.size());
    default: return 0;
  }
}

VIEWER_EXPORT(viewer_size) double viewer_size(std::uint32_t axis) {
  const State& s = state();
  if (!s.loaded) return 0;
  return axis == 0 ? s.loaded->scene().width : s.loaded->scene().height;
}

VIEWER_EXPORT(viewer_node_boxes) const double* viewer_node_boxes() { return state().node_boxes.data(); }
VIEWER_EXPORT(viewer_node_flags) const std::uint32_t* viewer_node_flags() { return state().node_flags.data(); }
VIEWER_EXPORT(viewer_port_points) const double* viewer_port_points() { return state().port_points.data(); }

// The texts: one UTF-8 buffer and the (start, end) spans of every text in
// UTF-16 units, nodes first (their first span from viewer_text_node_first),
// then edges from viewer_text_edge_first, then ports from viewer_text_port_first.
VIEWER_EXPORT(viewer_texts) const char* viewer_texts() { return state().texts.utf8.data(); }
VIEWER_EXPORT(viewer_texts_length) std::uint32_t viewer_texts_length() {
  return static_cast<std::uint32_t>(state().texts.utf8.size());
}
VIEWER_EXPORT(viewer_text_spans) const std::uint32_t* viewer_text_spans() { return state().texts.spans.data(); }
VIEWER_EXPORT(viewer_text_span_count) std::uint32_t viewer_text_span_count() {
  return static_cast<std::uint32_t>(state().texts.spans.size() / 2);
}
VIEWER_EXPORT(viewer_text_node_first) const std::uint32_t* viewer_text_node_first() {
  return state().texts.node_first.data();
}
VIEWER_EXPORT(viewer_text_edge_first) std::uint32_t viewer_text_edge_first() { return state().texts.edge_first; }
VIEWER_EXPORT(viewer_text_port_first) std::uint32_t viewer_text_port_first() { return state().texts.port_first; }

// The drawn route as x, y pairs; its point count is viewer_edge_route_length.
VIEWER_EXPORT(viewer_edge_route) const double* viewer_edge_route(std::uint32_t i) {
  if (!ready(i, viewer_count(1))) return nullptr;
  const auto& route = state().loaded->edges()[i].route;
  return route.empty() ? nullptr : &route.front().first;
}

VIEWER_EXPORT(viewer_edge_route_length) std::uint32_t viewer_edge_route_length(std::uint32_t i) {
  if (!ready(i, viewer_count(1))) return 0;
  return static_cast<std::uint32_t>(state().loaded->edges()[i].route.size());
}

// The label as x, y (first baseline), min_x, min_y, max_x, max_y; null for none.
VIEWER_EXPORT(viewer_edge_label) const double* viewer_edge_label(std::uint32_t i) {
  if (!ready(i, viewer_count(1))) return nullptr;
  const auto& label = state().loaded->edges()[i].label;
  return label ? &label->x : nullptr;
}

// 1 when the edge's label is a trunk note, else 0.
VIEWER_EXPORT(viewer_edge_note) std::uint32_t viewer_edge_note(std::uint32_t i) {
  if (!ready(i, viewer_count(1))) return 0;
  return state().loaded->edges()[i].note ? 1 : 0;
}

VIEWER_EXPORT(viewer_first_edge) std::uint32_t viewer_first_edge() {
  return state().loaded ? state().loaded->index().first_edge() : 0;
}

VIEWER_EXPORT(viewer_first_port) std::uint32_t viewer_first_port() {
  return state().loaded ? state().loaded->index().first_port() : 0;
}

// The primitives the viewport shows (see SceneIndex); read them from viewer_cull_result.
VIEWER_EXPORT(viewer_cull) std::uint32_t viewer_cull(double x0, double y0, double x1, double y1) {
  State& s = state();
  s.culled = s.loaded ? s.loaded->index().cull(Aabb{x0, y0, x1, y1}) : std::vector<std::uint32_t>{};
  return static_cast<std::uint32_t>(s.culled.size());
}

VIEWER_EXPORT(viewer_cull_result) const std::uint32_t* viewer_cull_result() { return state().culled.data(); }

VIEWER_EXPORT(viewer_hit_node) std::int32_t viewer_hit_node(double x, double y) {
  return state().loaded ? state().loaded->index().hit_node(x, y) : -1;
}

VIEWER_EXPORT(viewer_hit_edge) std::int32_t viewer_hit_edge(double x, double y, double tolerance) {
  return state().loaded ? state().loaded->index().hit_edge(x, y, tolerance) : -1;
}
