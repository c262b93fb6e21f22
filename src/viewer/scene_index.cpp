#include "viewer/scene_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/label_clearance.hpp"

namespace borvane::viewer {

namespace {

// A box of an undrawn primitive: with no number in it, the grid enters it
// into no cell and it meets nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Aabb kNoBox{kNaN, kNaN, kNaN, kNaN};

bool meets(const Aabb& a, const Aabb& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// Cells about as large as the average spacing of the primitives, so a
// viewport query visits few cells and few entries per cell; but never more
// than 1024 cells along the drawing's longer side, so a box that spans the
// drawing costs a bounded number of entries.
double cell_size_for(const Aabb& extent, std::size_t count) {
  const double width = std::max(extent.max_x - extent.min_x, 1.0);
  const double height = std::max(extent.max_y - extent.min_y, 1.0);
  const double spacing = std::sqrt(width * height / static_cast<double>(std::max<std::size_t>(count, 1)));
  return std::max({spacing, 64.0, std::max(width, height) / 1024});
}

}  // namespace

SceneIndex::SceneIndex(const scene::SceneGraph& graph, const std::vector<DrawnEdge>& edges) {
  edge_base_ = static_cast<std::uint32_t>(graph.nodes.size());
  port_base_ = edge_base_ + static_cast<std::uint32_t>(edges.size());
  boxes_.reserve(port_base_ + graph.ports.size());
  for (const scene::SceneNode& node : graph.nodes) boxes_.push_back(box_of(node));
  for (const DrawnEdge& edge : edges) boxes_.push_back(edge.route.empty() ? kNoBox : drawn_bounds(edge));
  for (const scene::ScenePort& port : graph.ports) boxes_.push_back(port_diamond_box(port));
  indexed_.resize(boxes_.size());
  bool first = true;
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Aabb& b = boxes_[i];
    indexed_[i] = b.min_x <= b.max_x && b.min_y <= b.max_y;
    if (!indexed_[i]) continue;
    extent_ = first ? b : scene::united(extent_, b);
    first = false;
  }
  grid_ = scene::SpatialHash::build(boxes_, cell_size_for(extent_, boxes_.size()));
  seen_.assign(boxes_.size(), 0);
}

std::vector<std::uint32_t> SceneIndex::cull(const Aabb& viewport) const {
  std::vector<std::uint32_t> found;
  // A viewport over the whole drawing shows everything: skip the grid.
  if (viewport.min_x <= extent_.min_x && viewport.min_y <= extent_.min_y && viewport.max_x >= extent_.max_x &&
      viewport.max_y >= extent_.max_y) {
    for (std::uint32_t i = 0; i < size(); ++i) {
      if (indexed_[i]) found.push_back(i);
    }
    return found;
  }
  const std::uint32_t stamp = ++stamp_;
  grid_.any_in_cells(viewport, [&](std::size_t i) {
    if (seen_[i] != stamp) {
      seen_[i] = stamp;
      if (meets(boxes_[i], viewport)) found.push_back(static_cast<std::uint32_t>(i));
    }
    return false;
  });
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace borvane::viewer
