#include "viewer/edge_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "domain/text.hpp"
#include "scene/labels/edge_labels.hpp"
#include "scene/nested/trunk_notes.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::viewer {

namespace {

Point centre(const Aabb& b) { return {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2}; }

// The parameter (0..1 along d) at which a ray from the centre of `b` leaves it.
double exit_parameter(const Aabb& b, double dx, double dy) {
  const double hx = (b.max_x - b.min_x) / 2;
  const double hy = (b.max_y - b.min_y) / 2;
  double t = 1e300;
  if (std::abs(dx) > 1e-12) t = std::min(t, hx / std::abs(dx));
  if (std::abs(dy) > 1e-12) t = std::min(t, hy / std::abs(dy));
  return t;
}

Aabb bounds_of(const std::vector<Point>& route) {
  Aabb b{route.front().first, route.front().second, route.front().first, route.front().second};
  for (const auto& [x, y] : route) b = scene::united(b, {x, y, x, y});
  return b;
}

// The routed points; for an unrouted edge a straight line between the two
// boxes' borders; empty when there is nothing to draw.
std::vector<Point> route_of(const scene::SceneEdge& edge, std::int32_t from, std::int32_t to,
                            const scene::SceneGraph& graph) {
  if (edge.points.size() >= 2) return edge.points;
  if (from == kNone || to == kNone || from == to) return {};
  const auto ends = border_to_border(box_of(graph.nodes[from]), box_of(graph.nodes[to]));
  if (!ends) return {};
  return {ends->first, ends->second};
}

// Per edge, whether its label is a trunk note: a routed trunk edge of the nested view.
std::vector<bool> trunk_notes(const scene::SceneGraph& graph, const SceneTree& tree) {
  if (graph.mode != scene::ViewMode::All) return std::vector<bool>(graph.edges.size(), false);
  std::vector<bool> trunk = scene::nested::magistral_edges(graph.edges, graph.nodes, tree.parent_map());
  for (std::size_t i = 0; i < trunk.size(); ++i) trunk[i] = trunk[i] && graph.edges[i].points.size() >= 2;
  return trunk;
}

// Places the labels the scene left at (0, 0) (the layer grid writes none) by
// the engine's placer, on the drawn routes, around the labels in place.
void place_unplaced(const scene::SceneGraph& graph, std::vector<DrawnEdge>& out, const std::vector<std::size_t>& unplaced) {
  if (unplaced.empty()) return;
  std::vector<scene::SceneEdge> edges;
  edges.reserve(unplaced.size());
  for (std::size_t e : unplaced) {
    scene::SceneEdge copy = graph.edges[e];
    copy.points = out[e].route;
    edges.push_back(std::move(copy));
  }
  std::vector<Aabb> placed;
  for (const DrawnEdge& drawn : out) {
    if (drawn.label) placed.push_back(drawn.label->box);
  }
  scene::place_edge_labels(edges, graph.nodes, graph.ports, placed);
  for (std::size_t k = 0; k < unplaced.size(); ++k) {
    const scene::SceneEdge& placed_edge = edges[k];
    out[unplaced[k]].label = EdgeLabel{placed_edge.label_x, placed_edge.label_y,
                                       label_box_at(placed_edge.label, placed_edge.label_x, placed_edge.label_y, false)};
  }
}

}  // namespace

Aabb drawn_bounds(const DrawnEdge& drawn) {
  const Aabb route = bounds_of(drawn.route).expanded(kArrowRoom);
  return drawn.label ? scene::united(route, drawn.label->box) : route;
}

Aabb label_box_at(const std::string& label, double x, double y, bool note) {
  return note ? scene::nested::note_box(label, x, y) : scene::text_aabb(x, y, scene::kEdgeLabelFont, label);
}

std::optional<std::pair<Point, Point>> border_to_border(const Aabb& from, const Aabb& to) {
  const auto [x1, y1] = centre(from);
  const auto [x2, y2] = centre(to);
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double leave = exit_parameter(from, dx, dy);
  const double enter = 1 - exit_parameter(to, dx, dy);
  if (!(leave < enter)) return std::nullopt;
  return std::pair<Point, Point>{{x1 + dx * leave, y1 + dy * leave}, {x1 + dx * enter, y1 + dy * enter}};
}

std::vector<DrawnEdge> drawn_edges(const scene::SceneGraph& graph, const SceneTree& tree) {
  std::vector<DrawnEdge> out(graph.edges.size());
  std::vector<std::size_t> unplaced;  // labelled edges the scene gave no label position
  const std::vector<bool> notes = trunk_notes(graph, tree);
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    const scene::SceneEdge& edge = graph.edges[i];
    DrawnEdge& drawn = out[i];
    drawn.route = route_of(edge, tree.from(i), tree.to(i), graph);
    if (drawn.route.empty() || domain::is_blank(edge.label)) continue;
    if (edge.label_x == 0 && edge.label_y == 0) {
      unplaced.push_back(i);
      continue;
    }
    drawn.note = notes[i];
    drawn.label = EdgeLabel{edge.label_x, edge.label_y, label_box_at(edge.label, edge.label_x, edge.label_y, drawn.note)};
  }
  place_unplaced(graph, out, unplaced);
  return out;
}

}  // namespace borvane::viewer
