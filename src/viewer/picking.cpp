/*
 * Hit tests run over the scene index. pick_node culls at a zero-size box around the point and
 * keeps the last node primitive that is shown and holds the point. pick_edge first asks pick_node
 * whether a box covers the point; if one does, only labels can be hit there. It then culls a probe
 * grown by the tolerance and scores each shown edge with edge_distance. label_drawn is the test
 * both use, so a label counts only where it is drawn.
 */
#include "viewer/picking.hpp"

#include <algorithm>
#include <cmath>

#include "viewer/label_clearance.hpp"

namespace borvane::viewer {

namespace {

// Borders are inclusive, so a point exactly on an edge of the box counts as inside.
bool holds(const Aabb& b, double x, double y) { return b.min_x <= x && x <= b.max_x && b.min_y <= y && y <= b.max_y; }

double segment_distance(const Point& a, const Point& b, double x, double y) {
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const double length2 = dx * dx + dy * dy;
  // t is where the point projects onto the segment; a zero-length segment (a repeated point) takes
  // t = 0. Example: a=(0,0), b=(10,0), point (15,3): t=1.5 clamps to 1, distance hypot(5,3) ≈
  // 5.83.
  double t = length2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
}

// Distance from the point to the edge's drawn label (0 when inside) or route;
// with label_only, a point outside the label is out of reach.
double edge_distance(const LoadedScene& scene, const ZoomView& zoom, std::size_t edge, double x, double y,
                     bool label_only) {
  const DrawnEdge& drawn = scene.edges()[edge];
  if (drawn.label && label_drawn(scene, zoom, edge) && holds(drawn.label->box, x, y)) return 0;
  // Out of reach: pick_edge's distance > tolerance test drops it. A route of fewer than two points
  // also stays here.
  double best = 1e300;
  if (label_only) return best;
  for (std::size_t i = 1; i < drawn.route.size(); ++i) {
    best = std::min(best, segment_distance(drawn.route[i - 1], drawn.route[i], x, y));
  }
  return best;
}

}  // namespace

bool label_drawn(const LoadedScene& scene, const ZoomView& zoom, std::size_t edge) {
  const DrawnEdge& drawn = scene.edges()[edge];
  // A label shows only when it exists, is clear, its edge is shown and the label font reads at
  // this scale.
  return drawn.label && drawn.label_clear && zoom.edge_shown(edge) && zoom.readable(kLabelFont);
}

std::int32_t pick_node(const LoadedScene& scene, const ZoomView& zoom, double x, double y, bool frames) {
  const auto& nodes = scene.graph().nodes;
  std::int32_t best = kNone;
  // Cull answers ascending with nodes numbered first, so the first edge index ends the nodes.
  for (std::uint32_t i : scene.index().cull(Aabb{x, y, x, y})) {
    if (i >= scene.index().first_edge()) break;
    const scene::SceneNode& n = nodes[i];
    if (!zoom.shown(i) || !holds(box_of(n), x, y)) continue;
    const bool open_frame = n.group && zoom.open(i);
    // The body of an open frame is never a hit; only its header band, and only with frames. A
    // summarised group is hit over its whole box.
    if (open_frame && !(frames && y <= n.y + kFrameHeader)) continue;
    // A later index overrides, so with parents before children the innermost drawn box wins.
    best = static_cast<std::int32_t>(i);
  }
  return best;
}

std::int32_t pick_edge(const LoadedScene& scene, const ZoomView& zoom, double x, double y, double tolerance) {
  // Routes are drawn under the boxes and labels over them: inside a box only
  // a label can be hit.
  const bool under_box = pick_node(scene, zoom, x, y, false) != kNone;
  const SceneIndex& index = scene.index();
  std::int32_t best = kNone;
  double best_distance = 0;
  // The probe grows by the tolerance but never shrinks.
  const Aabb probe = Aabb{x, y, x, y}.expanded(std::max(tolerance, 0.0));
  for (std::uint32_t i : index.cull(probe)) {
    // Only edge primitives: nodes lie below first_edge and ports from first_port.
    if (i < index.first_edge() || i >= index.first_port()) continue;
    const std::uint32_t edge = i - index.first_edge();
    if (!zoom.edge_shown(edge)) continue;
    const double distance = edge_distance(scene, zoom, edge, x, y, under_box);
    if (distance > tolerance) continue;
    const auto e = static_cast<std::int32_t>(edge);
    // On equal distance the higher index, the later drawn edge, wins.
    if (best == kNone || distance < best_distance || (distance == best_distance && e > best)) {
      best = e;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace borvane::viewer
