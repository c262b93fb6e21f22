// The functions the WebAssembly module exports to its JavaScript side.
//
// One scene is loaded at a time. JavaScript writes the scene text into the
// input buffer, loads it, then reads the records through flat arrays: the
// numbers, and the texts as one UTF-8 buffer with the spans of each text
// (see text_table.hpp). Each frame is drawn into a draw list that
// JavaScript reads the same way (see flat_frame below) and replays on the
// canvas. Pointers stay valid until the next call that changes what they
// point at; arrays must be re-viewed after any call, since the memory can
// grow.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scene/text/text_metrics.hpp"
#include "viewer/frame.hpp"
#include "viewer/loaded_scene.hpp"
#include "viewer/picking.hpp"
#include "viewer/svg_writer.hpp"
#include "viewer/text_table.hpp"

#define VIEWER_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using namespace borvane::viewer;

// JavaScript reads routes as runs of doubles.
static_assert(sizeof(Point) == 2 * sizeof(double));

// Numbers per primitive of a flat frame.
constexpr std::size_t kItemWidth = 16;

struct State {
  std::vector<char> input;
  std::unique_ptr<LoadedScene> loaded;
  std::string error;
  std::vector<double> node_boxes;         // x, y, w, h per node
  std::vector<std::uint32_t> node_flags;  // group, depth, member count per node
  std::vector<double> port_points;        // x, y per port
  TextTable texts;
  std::vector<std::uint32_t> culled;
  Focus focus;
  Related related;
  DrawList frame;
  std::vector<double> flat;  // the frame's primitives, kItemWidth numbers each
  std::vector<std::uint32_t> units;  // UTF-16 offset per byte offset of the frame's text
  std::string output;        // the last text asked for (SVG)
  std::vector<double> placed;  // see viewer_placed_labels
};

State& state() {
  static State s;
  return s;
}

bool loaded() { return state().loaded != nullptr; }

// The loaded scene's numbers and texts in the flat layout JavaScript reads.
void flatten_scene(State& s) {
  const auto& graph = s.loaded->graph();
  s.node_boxes.clear();
  s.node_flags.clear();
  for (const auto& node : graph.nodes) {
    s.node_boxes.insert(s.node_boxes.end(), {node.x, node.y, node.w, node.h});
    s.node_flags.insert(s.node_flags.end(),
                        {node.group ? 1u : 0u, node.depth, static_cast<std::uint32_t>(node.members.size())});
  }
  s.port_points.clear();
  for (const auto& port : graph.ports) s.port_points.insert(s.port_points.end(), {port.x, port.y});
  s.texts = text_table(graph);
}

// The frame as numbers: per primitive shape, role, owner, fill, stroke,
// stroke width (px), dashed, opacity, then for a box its corners, radius and
// whether only the top corners round; for a path or polygon its first point
// and point count; for a text x, y, size, weight, align, widest width and
// its span in the frame's text, in UTF-16 units (a UTF-8 lead byte starts
// one unit, or two beyond the basic plane).
void flatten_frame(State& s) {
  s.flat.clear();
  s.flat.reserve(s.frame.items.size() * kItemWidth);
  // UTF-16 offset of every byte offset of the frame's text.
  const std::string& text = s.frame.text;
  s.units.assign(text.size() + 1, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    s.units[i + 1] = s.units[i] + ((c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1);
  }
  for (const Primitive& p : s.frame.items) {
    const std::size_t at = s.flat.size();
    s.flat.resize(at + kItemWidth, 0.0);
    double* f = &s.flat[at];
    f[0] = static_cast<double>(p.shape);
    f[1] = static_cast<double>(p.role);
    f[2] = p.owner;
    f[3] = p.paint.fill;
    f[4] = p.paint.stroke;
    f[5] = p.paint.stroke_px;
    f[6] = p.paint.dashed ? 1 : 0;
    f[7] = p.opacity;
    switch (p.shape) {
      case Shape::Rect:
        f[8] = p.box.min_x, f[9] = p.box.min_y, f[10] = p.box.max_x, f[11] = p.box.max_y;
        f[12] = p.radius, f[13] = p.top_corners ? 1 : 0;
        break;
      case Shape::Path:
      case Shape::Polygon:
        f[8] = p.first, f[9] = p.count;
        break;
      case Shape::Text: {
        f[8] = p.x, f[9] = p.y, f[10] = p.size, f[11] = p.weight, f[12] = static_cast<double>(p.align);
        f[13] = p.max_width;
        f[14] = s.units[p.first];
        f[15] = s.units[p.first + p.count];
        break;
      }
    }
  }
}

ZoomView last_zoom() { return ZoomView(state().loaded->zoom(), state().frame.camera.scale); }

std::int32_t node_or_none(std::int32_t i) {
  return loaded() && i >= 0 && static_cast<std::size_t>(i) < state().loaded->graph().nodes.size() ? i : kNone;
}

std::int32_t edge_or_none(std::int32_t i) {
  return loaded() && i >= 0 && static_cast<std::size_t>(i) < state().loaded->graph().edges.size() ? i : kNone;
}

}  // namespace

VIEWER_EXPORT(viewer_input) char* viewer_input(std::uint32_t size) {
  state().input.resize(size);
  return state().input.data();
}

VIEWER_EXPORT(viewer_load) std::int32_t viewer_load(std::uint32_t size) {
  State& s = state();
  s.loaded.reset();
  s.error.clear();
  s.focus = Focus{};
  s.related = Related{};
  s.frame.clear();
  s.frame.camera = Camera{};
  if (size > s.input.size()) size = static_cast<std::uint32_t>(s.input.size());
  s.loaded = LoadedScene::load(std::string_view(s.input.data(), size), s.error);
  if (!s.loaded) return 0;
  flatten_scene(s);
  return 1;
}

// The reader's message after a failed load, UTF-8; its length from viewer_error_length.
VIEWER_EXPORT(viewer_error) const char* viewer_error() { return state().error.data(); }
VIEWER_EXPORT(viewer_error_length) std::uint32_t viewer_error_length() {
  return static_cast<std::uint32_t>(state().error.size());
}

VIEWER_EXPORT(viewer_count) std::uint32_t viewer_count(std::uint32_t what) {
  if (!loaded()) return 0;
  const auto& graph = state().loaded->graph();
  switch (what) {
    case 0: return static_cast<std::uint32_t>(graph.nodes.size());
    case 1: return static_cast<std::uint32_t>(graph.edges.size());
    case 2: return static_cast<std::uint32_t>(graph.ports.size());
    default: return 0;
  }
}

VIEWER_EXPORT(viewer_size) double viewer_size(std::uint32_t axis) {
  if (!loaded()) return 0;
  return axis == 0 ? state().loaded->graph().width : state().loaded->graph().height;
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
  if (edge_or_none(static_cast<std::int32_t>(i)) == kNone) return nullptr;
  const auto& route = state().loaded->edges()[i].route;
  return route.empty() ? nullptr : &route.front().first;
}

VIEWER_EXPORT(viewer_edge_route_length) std::uint32_t viewer_edge_route_length(std::uint32_t i) {
  if (edge_or_none(static_cast<std::int32_t>(i)) == kNone) return 0;
  return static_cast<std::uint32_t>(state().loaded->edges()[i].route.size());
}

VIEWER_EXPORT(viewer_first_edge) std::uint32_t viewer_first_edge() {
  return loaded() ? state().loaded->index().first_edge() : 0;
}

VIEWER_EXPORT(viewer_first_port) std::uint32_t viewer_first_port() {
  return loaded() ? state().loaded->index().first_port() : 0;
}

// The primitives the viewport shows (see SceneIndex); read them from viewer_cull_result.
VIEWER_EXPORT(viewer_cull) std::uint32_t viewer_cull(double x0, double y0, double x1, double y1) {
  State& s = state();
  s.culled = loaded() ? s.loaded->index().cull(Aabb{x0, y0, x1, y1}) : std::vector<std::uint32_t>{};
  return static_cast<std::uint32_t>(s.culled.size());
}

VIEWER_EXPORT(viewer_cull_result) const std::uint32_t* viewer_cull_result() { return state().culled.data(); }

// The hovered node and edge and the selected node or edge (indices, or -1);
// a selected node wins over a selected edge.
VIEWER_EXPORT(viewer_focus) void viewer_focus(std::int32_t hover_node, std::int32_t hover_edge,
                                              std::int32_t selected_node, std::int32_t selected_edge) {
  State& s = state();
  s.focus.hover_node = node_or_none(hover_node);
  s.focus.hover_edge = edge_or_none(hover_edge);
  s.focus.selected_node = node_or_none(selected_node);
  s.focus.selected_edge = s.focus.selected_node == kNone ? edge_or_none(selected_edge) : kNone;
  s.related = loaded() ? related_to(*s.loaded, s.focus) : Related{};
}

// What the selection brings: its relationships and the boxes at their other ends.
VIEWER_EXPORT(viewer_related_edges) const std::uint32_t* viewer_related_edges() { return state().related.edges.data(); }
VIEWER_EXPORT(viewer_related_edge_count) std::uint32_t viewer_related_edge_count() {
  return static_cast<std::uint32_t>(state().related.edges.size());
}
VIEWER_EXPORT(viewer_related_nodes) const std::uint32_t* viewer_related_nodes() { return state().related.nodes.data(); }
VIEWER_EXPORT(viewer_related_node_count) std::uint32_t viewer_related_node_count() {
  return static_cast<std::uint32_t>(state().related.nodes.size());
}

// Draws a frame for the camera (CSS pixels, viewport width x height) with
// the current focus; returns its primitive count (read viewer_frame_items).
VIEWER_EXPORT(viewer_draw) std::uint32_t viewer_draw(double scale, double tx, double ty, double width, double height) {
  State& s = state();
  s.frame.clear();
  s.frame.camera = Camera{scale, tx, ty, width, height};
  if (!loaded()) {
    s.flat.clear();
    return 0;
  }
  draw_frame(*s.loaded, s.frame.camera, s.focus, s.frame);
  flatten_frame(s);
  return static_cast<std::uint32_t>(s.frame.items.size());
}

VIEWER_EXPORT(viewer_frame_items) const double* viewer_frame_items() { return state().flat.data(); }
VIEWER_EXPORT(viewer_frame_points) const double* viewer_frame_points() {
  return state().frame.points.empty() ? nullptr : &state().frame.points.front().first;
}
VIEWER_EXPORT(viewer_frame_point_count) std::uint32_t viewer_frame_point_count() {
  return static_cast<std::uint32_t>(state().frame.points.size());
}
VIEWER_EXPORT(viewer_frame_text) const char* viewer_frame_text() { return state().frame.text.data(); }
VIEWER_EXPORT(viewer_frame_text_length) std::uint32_t viewer_frame_text_length() {
  return static_cast<std::uint32_t>(state().frame.text.size());
}

// The last frame as an SVG document; read it from viewer_output.
VIEWER_EXPORT(viewer_frame_svg) std::uint32_t viewer_frame_svg() {
  State& s = state();
  s.output = loaded() ? write_svg(s.frame, s.loaded->graph()) : std::string();
  return static_cast<std::uint32_t>(s.output.size());
}

// The whole drawing at `scale`, with the current focus, as an SVG document.
VIEWER_EXPORT(viewer_drawing_svg) std::uint32_t viewer_drawing_svg(double scale) {
  State& s = state();
  s.output.clear();
  if (loaded()) {
    DrawList list;
    draw_frame(*s.loaded, whole_drawing(s.loaded->graph(), scale), s.focus, list);
    s.output = write_svg(list, s.loaded->graph());
  }
  return static_cast<std::uint32_t>(s.output.size());
}

VIEWER_EXPORT(viewer_output) const char* viewer_output() { return state().output.data(); }

// What lies under a scene point in the last frame drawn (at its zoom).
VIEWER_EXPORT(viewer_pick_node) std::int32_t viewer_pick_node(double x, double y, std::int32_t frames) {
  return loaded() ? pick_node(*state().loaded, last_zoom(), x, y, frames != 0) : kNone;
}

VIEWER_EXPORT(viewer_pick_edge) std::int32_t viewer_pick_edge(double x, double y, double tolerance) {
  return loaded() ? pick_edge(*state().loaded, last_zoom(), x, y, tolerance) : kNone;
}

// The labels of the loaded scene where the scene put them, or where the
// engine's placer puts those it left unplaced, before the viewer checks
// what they cover: per edge x, y, the box and whether it is a note (NaN x:
// no label). For the test that compares the viewer with the engine.
VIEWER_EXPORT(viewer_placed_labels) const double* viewer_placed_labels() {
  State& s = state();
  s.placed.clear();
  if (!loaded()) return nullptr;
  for (const DrawnEdge& edge : drawn_edges(s.loaded->graph(), s.loaded->tree())) {
    if (!edge.label) {
      s.placed.insert(s.placed.end(), 7, std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    const auto& l = *edge.label;
    s.placed.insert(s.placed.end(), {l.x, l.y, l.box.min_x, l.box.min_y, l.box.max_x, l.box.max_y, edge.note ? 1.0 : 0.0});
  }
  return s.placed.data();
}

// The engine's width estimate of a UTF-8 text (written with viewer_input).
VIEWER_EXPORT(viewer_text_width) double viewer_text_width(std::uint32_t size, double font) {
  const State& s = state();
  if (size > s.input.size()) size = static_cast<std::uint32_t>(s.input.size());
  return borvane::scene::text_width(std::string_view(s.input.data(), size), font);
}
