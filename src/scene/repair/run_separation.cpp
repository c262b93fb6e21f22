#include "scene/repair/run_separation.hpp"

#include <utility>
#include <vector>

#include "scene/geom/polyline.hpp"
#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/patterns.hpp"

namespace borvane::scene::patterns {

namespace {

// Rounds of spreading: a run moved onto a new track may meet another there.
constexpr int kRounds = 3;

void swap_axes(std::span<SceneEdge> edges) {
  for (SceneEdge& e : edges)
    for (Point& p : e.points) std::swap(p.first, p.second);
}

std::vector<SceneNode> turned(std::span<const SceneNode> nodes) {
  std::vector<SceneNode> out(nodes.begin(), nodes.end());
  for (SceneNode& n : out) {
    std::swap(n.x, n.y);
    std::swap(n.w, n.h);
  }
  return out;
}

void spread_horizontal_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  NodeMap map;
  for (const SceneNode& n : nodes) map[n.id] = &n;
  const BoxIndex boxes(nodes);
  assign_corridor_tracks(edges, map, &boxes);
}

}  // namespace

void separate_shared_runs(std::span<SceneEdge> edges, std::span<const SceneNode> nodes) {
  const std::vector<SceneNode> quarter = turned(nodes);
  for (int round = 0; round < kRounds; ++round) {
    spread_horizontal_runs(edges, nodes);
    // Vertical runs are the horizontal runs of the drawing turned a quarter.
    swap_axes(edges);
    spread_horizontal_runs(edges, quarter);
    swap_axes(edges);
  }
  // A moved run next to a run on the same line leaves a slanted joint.
  for (SceneEdge& e : edges)
    if (e.points.size() >= 2) e.points = ensure_orthogonal_poly(e.points);
}

}  // namespace borvane::scene::patterns
