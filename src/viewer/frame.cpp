/*
 * Builds the draw list for one frame, and works out the camera for exporting the whole drawing. A
 * FrameBuilder is made per frame. Its constructor clears the list, stores the camera and, only
 * while something is selected, turns the related set into per-node and per-edge flags.
 * node_opacity and edge_opacity read those flags. draw then culls the spatial index by the
 * viewport and runs the drawing steps, each painting over the ones before it.
 */
#include "viewer/frame.hpp"

#include <algorithm>

#include "viewer/draw_style.hpp"
#include "viewer/frame_builder.hpp"

namespace borvane::viewer {

namespace {

// The margin around the whole drawing in an export.
constexpr double kMargin = 16;

}  // namespace

FrameBuilder::FrameBuilder(const LoadedScene& scene, const Camera& camera, const Focus& focus, DrawList& out)
    : scene_(scene), graph_(scene.graph()), zoom_(scene.zoom(), camera.scale), focus_(focus), out_(out) {
  out_.clear();
  out_.camera = camera;
  // With no selection the flag vectors stay empty; both opacity methods test selecting() first, so
  // they never index them.
  if (!focus_.selecting()) return;
  related_ = related_to(scene, focus_);
  related_node_.assign(graph_.nodes.size(), false);
  related_edge_.assign(graph_.edges.size(), false);
  for (std::uint32_t e : related_.edges) related_edge_[e] = true;
  for (std::uint32_t n : related_.nodes) related_node_[n] = true;
  // kNone is skipped because a selected route leaves selected_node at kNone.
  const auto mark_drawn = [&](std::int32_t n) {
    if (n != kNone) related_node_[zoom_.drawn_as(scene.tree(), n)] = true;
  };
  // A related box hidden in a summary lights its summary up.
  for (std::uint32_t n : related_.nodes) mark_drawn(static_cast<std::int32_t>(n));
  mark_drawn(focus_.selected_node);
  // The related set leaves out the selected box itself, so it is lit here on its own.
  if (focus_.selected_node != kNone) related_node_[focus_.selected_node] = true;
}

double FrameBuilder::node_opacity(std::uint32_t node) const {
  return !focus_.selecting() || related_node_[node] ? 1.0 : style::kDimmed;
}

double FrameBuilder::edge_opacity(std::uint32_t edge) const {
  return !focus_.selecting() || related_edge_[edge] ? 1.0 : style::kDimmed;
}

Colour FrameBuilder::route_colour(std::uint32_t edge) const {
  return style::kRouteColours[scene_.route_colours()[edge]];
}

void FrameBuilder::draw() {
  const Camera& c = out_.camera;
  // The camera maps a scene point p to p * scale + t, so the screen corners map back like this.
  // Example: scale 2, tx -100, width 800 gives x from 50 to 450.
  const Aabb viewport{-c.tx / c.scale, -c.ty / c.scale, (c.width - c.tx) / c.scale, (c.height - c.ty) / c.scale};
  std::vector<std::uint32_t> nodes, edges, ports;
  const SceneIndex& index = scene_.index();
  // Index ids hold nodes first, then edges from first_edge(), then ports from first_port(); each
  // kind is shifted back to its own numbering. Ports are not filtered by zoom.
  for (std::uint32_t p : index.cull(viewport)) {
    if (p < index.first_edge()) {
      if (zoom_.shown(p)) nodes.push_back(p);
    } else if (p < index.first_port()) {
      const std::uint32_t e = p - index.first_edge();
      if (zoom_.edge_shown(e)) edges.push_back(e);
    } else {
      ports.push_back(p - index.first_port());
    }
  }
  // The call order is the paint order: each step draws over the ones before it.
  frames(nodes);
  routes(edges);
  boxes(nodes);
  labels(edges);
  this->ports(ports);
  focus_on_top();
}

void draw_frame(const LoadedScene& scene, const Camera& camera, const Focus& focus, DrawList& out) {
  FrameBuilder(scene, camera, focus, out).draw();
}

Camera whole_drawing(const scene::SceneGraph& graph, double scale) {
  // A scale that is zero or negative falls back to 1.
  const double s = scale > 0 ? scale : 1;
  // The drawing's size, or what its boxes and routes reach when that is more.
  double width = std::max(graph.width, 1.0);
  double height = std::max(graph.height, 1.0);
  for (const scene::SceneNode& n : graph.nodes) {
    width = std::max(width, n.x + n.w);
    height = std::max(height, n.y + n.h);
  }
  for (const scene::SceneEdge& e : graph.edges) {
    for (const auto& [x, y] : e.points) {
      width = std::max(width, x);
      height = std::max(height, y);
    }
  }
  // The translation moves the scene origin a margin in from the corner. Example: width 400 at
  // scale 2 gives 832.
  return {s, kMargin, kMargin, width * s + 2 * kMargin, height * s + 2 * kMargin};
}

}  // namespace borvane::viewer
