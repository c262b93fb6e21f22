/*
 * Decides which edge labels may be drawn. Obstacles puts into one spatial hash the drawn parts of
 * every node and every port diamond: a card's whole box, or a frame's header band and three border
 * strips. LabelGrid holds the labels accepted so far. clear_labels accepts, in the engine's order,
 * each label that fits and sets aside the ones that do not. It then sends all failures at once to
 * the engine's placer, with the accepted labels as extra obstacles. A new position is kept only if
 * it fits against every label accepted by then, including those accepted earlier in this second
 * pass.
 */
#include "viewer/label_clearance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "scene/geom/collision.hpp"
#include "scene/labels/edge_labels.hpp"

namespace borvane::viewer {

namespace {

// A frame's border, as a strip this far to either side of its line.
constexpr double kBorderHalf = 1.5;
constexpr double kLabelCell = 128;

// The labels accepted so far, in a grid of fixed cells that grows with them.
class LabelGrid {
 public:
  void add(const Aabb& box) {
    const auto id = static_cast<std::uint32_t>(boxes_.size());
    boxes_.push_back(box);
    for_cells(box, [&](std::uint64_t key) {
      cells_[key].push_back(id);
      // for_cells stops at the first visit that returns true, so add returns false to reach every
      // cell.
      return false;
    });
  }

  bool covers(const Aabb& box) const {
    // Stops at the first cell holding a strictly overlapping label.
    return for_cells(box, [&](std::uint64_t key) {
      auto it = cells_.find(key);
      if (it == cells_.end()) return false;
      return std::any_of(it->second.begin(), it->second.end(),
                         [&](std::uint32_t id) { return scene::strictly_overlaps(boxes_[id], box); });
    });
  }

  const std::vector<Aabb>& boxes() const { return boxes_; }

 private:
  template <class Visit>
  static bool for_cells(const Aabb& box, Visit&& visit) {
    const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / kLabelCell)); };
    for (std::int64_t row = cell(box.min_y); row <= cell(box.max_y); ++row) {
      for (std::int64_t col = cell(box.min_x); col <= cell(box.max_x); ++col) {
        if (visit((static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint32_t>(col))) return true;
      }
    }
    return false;
  }

  std::vector<Aabb> boxes_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

double point_to_segment(double x, double y, const Point& a, const Point& b) {
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const double length2 = dx * dx + dy * dy;
  // t is the closest point's fraction along the segment, clamped to the segment; a zero-length
  // segment uses a. Example: a=(0,0), b=(10,0), point (15,3) gives t=1.5, clamped to 1, so the
  // distance is hypot(5,3).
  double t = length2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
}

double point_to_box(const Point& p, const Aabb& b) {
  // Per axis, the distance outside the box, or 0 inside its span.
  const double dx = std::max({b.min_x - p.first, 0.0, p.first - b.max_x});
  const double dy = std::max({b.min_y - p.second, 0.0, p.second - b.max_y});
  return std::hypot(dx, dy);
}

double segment_to_box(const Point& a, const Point& b, const Aabb& box) {
  if (scene::segment_hits_aabb(box, a.first, a.second, b.first, b.second)) return 0;
  // When the segment misses the box, the closest pair includes a segment end or a box corner, so
  // these eight distances cover it.
  double best = std::min(point_to_box(a, box), point_to_box(b, box));
  for (const auto& [x, y] : {Point{box.min_x, box.min_y}, Point{box.max_x, box.min_y}, Point{box.min_x, box.max_y},
                             Point{box.max_x, box.max_y}}) {
    best = std::min(best, point_to_segment(x, y, a, b));
  }
  return best;
}

// The boxes and ports of the scene in one grid.
struct Obstacles {
  std::vector<Aabb> boxes;
  scene::SpatialHash grid;

  bool covered_by(const Aabb& label) const {
    return grid.any_in_cells(label, [&](std::size_t i) { return scene::strictly_overlaps(boxes[i], label); });
  }
};

Obstacles obstacles_of(const scene::SceneGraph& graph) {
  Obstacles out;
  for (const scene::SceneNode& node : graph.nodes) {
    for (const Aabb& box : drawn_obstacles_of(node)) out.boxes.push_back(box);
  }
  for (const scene::ScenePort& port : graph.ports) out.boxes.push_back(port_diamond_box(port));
  // The lookups go through the hash so a label is tested only against obstacles in its own cells.
  out.grid = scene::SpatialHash::build(out.boxes, 128);
  return out;
}

bool fits(const DrawnEdge& edge, const Obstacles& obstacles, const LabelGrid& labels) {
  const Aabb& box = edge.label->box;
  // A label must cover no obstacle and no accepted label, and must lie within kLabelReach of its
  // route.
  return !obstacles.covered_by(box) && !labels.covers(box) && distance_to_route(box, edge.route) <= kLabelReach;
}

// The engine's placer run for the given labels, around the labels accepted
// so far: new positions, as text labels.
std::vector<EdgeLabel> placed_again(const scene::SceneGraph& graph, const std::vector<DrawnEdge>& edges,
                                    const std::vector<std::size_t>& which, const LabelGrid& labels) {
  // The copies carry the routes as drawn, so the placer works around those routes; graph.edges
  // itself is left untouched.
  std::vector<scene::SceneEdge> copies;
  copies.reserve(which.size());
  for (std::size_t e : which) {
    copies.push_back(graph.edges[e]);
    copies.back().points = edges[e].route;
  }
  scene::place_edge_labels(copies, graph.nodes, graph.ports, labels.boxes());
  std::vector<EdgeLabel> out;
  out.reserve(copies.size());
  // The new positions are read back from each copy's label_x and label_y, in the order of `which`.
  for (const scene::SceneEdge& c : copies) out.push_back({c.label_x, c.label_y, label_box_at(c.label, c.label_x, c.label_y, false)});
  return out;
}

}  // namespace

std::vector<Aabb> drawn_obstacles_of(const scene::SceneNode& n) {
  const Aabb box = box_of(n);
  // Example: a frame at (0,0) sized 200 by 100 yields a header from y 0 to 32, a bottom strip from
  // y 98.5 to 101.5 and x -1.5 to 201.5, and side strips 3 wide. The top border lies inside the
  // header band.
  if (!n.group) return {box};
  return {Aabb::from_rect(n.x, n.y, n.w, std::min(kFrameHeader, n.h)),
          {box.min_x - kBorderHalf, box.max_y - kBorderHalf, box.max_x + kBorderHalf, box.max_y + kBorderHalf},
          {box.min_x - kBorderHalf, box.min_y, box.min_x + kBorderHalf, box.max_y},
          {box.max_x - kBorderHalf, box.min_y, box.max_x + kBorderHalf, box.max_y}};
}

Aabb port_diamond_box(const scene::ScenePort& port) {
  return Aabb{port.x, port.y, port.x, port.y}.expanded(kPortHalf);
}

double distance_to_route(const Aabb& box, const std::vector<Point>& route) {
  // A route with fewer than two points stays at 1e300, so its label is never within reach.
  double best = 1e300;
  for (std::size_t i = 1; i < route.size(); ++i) best = std::min(best, segment_to_box(route[i - 1], route[i], box));
  return best;
}

void clear_labels(const scene::SceneGraph& graph, std::vector<DrawnEdge>& edges) {
  const Obstacles obstacles = obstacles_of(graph);
  LabelGrid labels;
  // First the labels that fit where they are, in the engine's order; then
  // the others, placed again all at once around those, in the same order.
  std::vector<std::size_t> failed;
  for (std::size_t e : scene::label_placement_order(graph.edges)) {
    DrawnEdge& drawn = edges[e];
    // Reset first, so edges with no label end up false.
    drawn.label_clear = false;
    if (!drawn.label) continue;
    // Only labels accepted earlier in this order are compared, so earlier labels win conflicts.
    if (!fits(drawn, obstacles, labels)) {
      failed.push_back(e);
      continue;
    }
    drawn.label_clear = true;
    labels.add(drawn.label->box);
  }
  if (failed.empty()) return;
  const std::vector<EdgeLabel> again = placed_again(graph, edges, failed, labels);
  for (std::size_t k = 0; k < failed.size(); ++k) {
    // Testing on a copy leaves a rejected label at its old position with label_clear still false.
    DrawnEdge trial = edges[failed[k]];
    trial.label = again[k];
    if (!fits(trial, obstacles, labels)) continue;
    DrawnEdge& drawn = edges[failed[k]];
    drawn.label = again[k];
    drawn.note = false;
    drawn.label_clear = true;
    labels.add(drawn.label->box);
  }
}

}  // namespace borvane::viewer
