#pragma once
// The viewer's spatial index over everything it draws: it answers which
// primitives a viewport shows (culling) and what lies under the pointer
// (hit tests).
//
// Primitives are numbered in drawing order: the nodes first (scene order,
// parents before children), then the edges (each with its label), then the
// ports. A cull answers these numbers ascending, so the caller draws them
// in the order it gets them.
#include <cstdint>
#include <vector>

#include "viewer/edge_geometry.hpp"
#include "viewer/viewer_scene.hpp"

namespace borvane::viewer {

// Half the side of the square a port is drawn as (a diamond inside it).
inline constexpr double kPortRadius = 6;

class SceneIndex {
 public:
  SceneIndex() = default;
  SceneIndex(const ViewerScene& scene, const std::vector<DrawnEdge>& edges);

  std::uint32_t first_edge() const { return edge_base_; }
  std::uint32_t first_port() const { return port_base_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(boxes_.size()); }

  // The primitives whose box meets the viewport (borders included), ascending.
  std::vector<std::uint32_t> cull(const Aabb& viewport) const;

  // The last non-group node whose box holds the point, borders included; -1 for none.
  std::int32_t hit_node(double x, double y) const;

  // The edge whose route passes nearest the point, within `tolerance`, or
  // whose label box holds it (distance 0); the later edge on a tie; -1 for
  // none. Routes are drawn below the boxes, so a point inside a box hits
  // only labels.
  std::int32_t hit_edge(double x, double y, double tolerance) const;

 private:
  // Distance from the point to the edge's label (0 when inside) or route;
  // with label_only, a point outside the label is out of reach.
  double edge_distance(std::uint32_t edge, double x, double y, bool label_only) const;

  const ViewerScene* scene_ = nullptr;
  const std::vector<DrawnEdge>* edges_ = nullptr;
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
