#include "viewer/scene_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace borvane::viewer {

namespace {

// A box of an undrawn primitive: with no number in it, the grid enters it
// into no cell and it meets nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Aabb kNoBox{kNaN, kNaN, kNaN, kNaN};

bool meets(const Aabb& a, const Aabb& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

bool holds(const Aabb& b, double x, double y) { return b.min_x <= x && x <= b.max_x && b.min_y <= y && y <= b.max_y; }

double segment_distance(const Point& a, const Point& b, double x, double y) {
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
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

SceneIndex::SceneIndex(const ViewerScene& scene, const std::vector<DrawnEdge>& edges)
    : scene_(&scene), edges_(&edges) {
  edge_base_ = static_cast<std::uint32_t>(scene.nodes.size());
  port_base_ = edge_base_ + static_cast<std::uint32_t>(edges.size());
  boxes_.reserve(port_base_ + scene.ports.size());
  for (const ViewerNode& node : scene.nodes) boxes_.push_back(node.box);
  for (const DrawnEdge& edge : edges) boxes_.push_back(edge.route.empty() ? kNoBox : edge.bounds);
  for (const ViewerPort& port : scene.ports) {
    boxes_.push_back(Aabb{port.x, port.y, port.x, port.y}.expanded(kPortRadius));
  }
  indexed_.resize(boxes_.size());
  bool first = true;
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Aabb& b = boxes_[i];
    indexed_[i] = b.min_x <= b.max_x && b.min_y <= b.max_y;
    if (!indexed_[i]) continue;
    extent_ = first ? b
                    : Aabb{std::min(extent_.min_x, b.min_x), std::min(extent_.min_y, b.min_y),
                           std::max(extent_.max_x, b.max_x), std::max(extent_.max_y, b.max_y)};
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

std::int32_t SceneIndex::hit_node(double x, double y) const {
  std::int32_t best = -1;
  const Aabb probe{x, y, x, y};
  grid_.any_in_cells(probe, [&](std::size_t i) {
    if (i < edge_base_ && static_cast<std::int32_t>(i) > best && !scene_->nodes[i].group && holds(boxes_[i], x, y)) {
      best = static_cast<std::int32_t>(i);
    }
    return false;
  });
  return best;
}

double SceneIndex::edge_distance(std::uint32_t edge, double x, double y, bool label_only) const {
  const DrawnEdge& drawn = (*edges_)[edge];
  if (drawn.label && holds(drawn.label->box, x, y)) return 0;
  double best = 1e300;
  if (label_only) return best;
  for (std::size_t i = 1; i < drawn.route.size(); ++i) {
    best = std::min(best, segment_distance(drawn.route[i - 1], drawn.route[i], x, y));
  }
  return best;
}

std::int32_t SceneIndex::hit_edge(double x, double y, double tolerance) const {
  // Routes are drawn under the boxes and labels over them: inside a box only
  // a label can be hit.
  const bool under_box = hit_node(x, y) >= 0;
  std::int32_t best = -1;
  double best_distance = 0;
  const Aabb probe = Aabb{x, y, x, y}.expanded(std::max(tolerance, 0.0));
  grid_.any_in_cells(probe, [&](std::size_t i) {
    if (i < edge_base_ || i >= port_base_ || !meets(boxes_[i], probe)) return false;
    const auto edge = static_cast<std::uint32_t>(i - edge_base_);
    const double distance = edge_distance(edge, x, y, under_box);
    if (distance > tolerance) return false;
    const auto index = static_cast<std::int32_t>(edge);
    if (best < 0 || distance < best_distance || (distance == best_distance && index > best)) {
      best = index;
      best_distance = distance;
    }
    return false;
  });
  return best;
}

}  // namespace borvane::viewer
