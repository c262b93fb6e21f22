#pragma once
// The viewer's spatial index over everything it draws: it answers which
// primitives a viewport shows (culling) and which lie near a point (hit
// tests, see picking.hpp).
//
// Primitives are numbered in drawing order: the nodes first (scene order,
// parents before children), then the edges (each with its label), then the
// ports. A cull answers these numbers ascending, so the caller draws them
// in the order it gets them.
#include <cstdint>
#include <vector>

#include "scene/geom/collision.hpp"
#include "viewer/edge_geometry.hpp"

namespace borvane::viewer {

class SceneIndex {
 public:
  SceneIndex() = default;
  SceneIndex(const scene::SceneGraph& graph, const std::vector<DrawnEdge>& edges);

  std::uint32_t first_edge() const { return edge_base_; }
  std::uint32_t first_port() const { return port_base_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(boxes_.size()); }
  const Aabb& box(std::uint32_t primitive) const { return boxes_[primitive]; }

  // The primitives whose box meets the viewport (borders included), ascending.
  std::vector<std::uint32_t> cull(const Aabb& viewport) const;

 private:
  std::uint32_t edge_base_ = 0;
  std::uint32_t port_base_ = 0;
  std::vector<Aabb> boxes_;   // one per primitive; an undrawn edge has none
  std::vector<bool> indexed_; // whether the primitive has a box in the grid
  Aabb extent_;               // all indexed boxes together
  scene::SpatialHash grid_;
  mutable std::vector<std::uint32_t> seen_;  // per primitive: the query stamp that last found it
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace borvane::viewer
