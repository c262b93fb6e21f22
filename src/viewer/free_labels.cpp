/*
 * Places the labels the layout left unplaced. Each listed edge is tried at up to seven spots along
 * its route's longest segment, starting in the middle. A spot costs 2 for each label chip it
 * overlaps and 1 for each non-frame box it overlaps, with every chip grown by kGap first. The
 * cheapest spot wins, and the search stops at the first spot that costs 0. Each placed chip joins
 * the LabelGrid, so labels placed later avoid it.
 */
#include "viewer/free_labels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "viewer/edge_geometry.hpp"

namespace borvane::viewer {

namespace {

// Fractions along the segment, tried in this order: the middle first.
constexpr double kSpots[] = {0.5, 0.38, 0.62, 0.28, 0.72, 0.2, 0.8};
// Side of a LabelGrid cell in scene units.
constexpr double kLabelCell = 128;
// A chip needs this much air around it to read as separate.
constexpr double kGap = 3;

bool overlaps(const Aabb& a, const Aabb& b) {
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// The labels placed so far, in a grid of fixed cells that grows as labels are added.
class LabelGrid {
 public:
  void add(const Aabb& box) {
    const auto id = static_cast<std::uint32_t>(boxes_.size());
    boxes_.push_back(box);
    for_cells(box, [&](std::uint64_t key) { cells_[key].push_back(id); });
  }

  // A box that spans several cells is listed in each of them; `seen` makes sure each is counted
  // once. Boxes that only touch do not count.
  int count_overlaps(const Aabb& box) const {
    int count = 0;
    std::vector<std::uint32_t> seen;
    for_cells(box, [&](std::uint64_t key) {
      auto it = cells_.find(key);
      if (it == cells_.end()) return;
      for (std::uint32_t id : it->second) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        if (overlaps(boxes_[id], box)) ++count;
      }
    });
    return count;
  }

 private:
  template <class Visit>
  static void for_cells(const Aabb& box, Visit&& visit) {
    const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / kLabelCell)); };
    // Floor division maps negative coordinates to negative cells, for example -1 to cell -1. The
    // key holds the row in its high 32 bits and the column in its low 32.
    for (std::int64_t row = cell(box.min_y); row <= cell(box.max_y); ++row) {
      for (std::int64_t col = cell(box.min_x); col <= cell(box.max_x); ++col) {
        visit((static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint32_t>(col));
      }
    }
  }

  std::vector<Aabb> boxes_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

// Returns i, the end point of the longest segment, which starts at i - 1. Ties keep the earlier
// segment. The caller reads route[s - 1] and route[s], so the route needs at least two points.
std::size_t longest_segment(const std::vector<Point>& route) {
  std::size_t best = 1;
  double best_length = -1;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const double length = std::hypot(route[i].first - route[i - 1].first, route[i].second - route[i - 1].second);
    if (length > best_length) {
      best = i;
      best_length = length;
    }
  }
  return best;
}

}  // namespace

LabelSpot label_centred_at(std::string_view text, double cx, double cy) {
  // The line count is one plus the number of newlines. Each line is 1.2 fonts tall, and the first
  // baseline sits 0.85 font below the top of the block. For example, two lines put y at cy - 0.35
  // * kLabelFont.
  const double lines = static_cast<double>(1 + std::count(text.begin(), text.end(), '\n'));
  const double x = cx - text_width(text, kLabelFont) / 2;
  const double y = cy - 1.2 * kLabelFont * lines / 2 + 0.85 * kLabelFont;
  return {x, y, text_box(text, x, y, kLabelFont)};
}

void place_free_labels(const ViewerScene& scene, std::vector<DrawnEdge>& edges,
                       const std::vector<std::size_t>& unplaced) {
  std::vector<Aabb> boxes;
  for (const ViewerNode& node : scene.nodes) {
    if (!node.group) boxes.push_back(node.box);
  }
  // Frames are left out, so a label may sit inside a frame.
  const scene::SpatialHash node_grid = scene::SpatialHash::build(boxes, 256);
  LabelGrid labels;
  for (const DrawnEdge& edge : edges) {
    if (edge.label) labels.add(edge.label->box);
  }

  for (std::size_t e : unplaced) {
    DrawnEdge& edge = edges[e];
    const std::string_view text = scene.edges[e].label;
    const std::size_t s = longest_segment(edge.route);
    const auto [x1, y1] = edge.route[s - 1];
    const auto [x2, y2] = edge.route[s];
    LabelSpot best;
    int best_cost = -1;
    for (double t : kSpots) {
      const LabelSpot spot = label_centred_at(text, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
      const Aabb grown = spot.box.expanded(kGap);
      // Label overlaps weigh double. A spot with one label and two boxes under it costs 4, so a
      // spot with three boxes (cost 3) beats it.
      int cost = 2 * labels.count_overlaps(grown);
      for (std::size_t i : node_grid.query_aabb(grown)) cost += overlaps(boxes[i], grown) ? 1 : 0;
      // The strict < keeps the earlier spot on ties, which is the one nearer the middle.
      if (best_cost < 0 || cost < best_cost) {
        best = spot;
        best_cost = cost;
      }
      if (cost == 0) break;
    }
    edge.label = EdgeLabel{best.x, best.y, best.box};
    // Later labels in `unplaced` now avoid this one.
    labels.add(best.box);
  }
}

}  // namespace borvane::viewer
