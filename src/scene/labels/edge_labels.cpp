#include "scene/labels/edge_labels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "domain/text.hpp"
#include "scene/geom/collision.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene {

// ---- edge-label placement ----

namespace {

constexpr double kNodeMargin = 4;         // around a card
constexpr double kFrameBand = 2;          // outside a group frame's border
constexpr double kFrameHeaderBand = 42;   // header band below a frame's top
constexpr double kFrameFooterBand = 18;   // band above a frame's bottom
constexpr double kFrameSideBand = 18;     // band inside a frame's sides
constexpr double kPortHalfSide = 8;       // ports block a 16x16 square
constexpr double kLabelMargin = 6;        // kept around every label box
constexpr double kReachBeyondHalfWidth = 72;
constexpr double kHorizontalTolerance = 1;  // |dy| below this: a horizontal segment
constexpr double kHorizontalWeight = 3;     // labels prefer horizontal segments


// A box a label must not cover, with the node it belongs to (a card, a frame
// band or a port of that node), or none for a placed label. An edge ignores
// the obstacles of its own two nodes.
struct Obstacle {
  Aabb box;
  const std::string* owner;
};

// The obstacles, found through spatial indexes so that a candidate is
// tested only against boxes near it: the boxes, frame bands and ports in a
// grid built once, and the labels placed so far in a grid of their own that
// grows with every label (one cell list per occupied cell, so a label costs
// only its own few cells however wide the scene). Boxes neither grid can
// hold (non-finite or inside-out) are scanned on every query.
class ObstacleSet {
 public:
  void insert_fixed(const Aabb& box, const std::string* owner) { fixed_.push_back({box, owner}); }

  // Call once the fixed obstacles are in, before the first query.
  void index_fixed() {
    std::vector<Aabb> boxes;
    boxes.reserve(fixed_.size());
    for (const Obstacle& o : fixed_) boxes.push_back(o.box);
    index_ = SpatialHash::build(boxes, kCellSize);
    for (std::size_t i = 0; i < fixed_.size(); ++i)
      if (!index_.indexes(fixed_[i].box)) unindexed_.push_back(i);
  }

  void insert_label(const Aabb& box) {
    const auto number = static_cast<std::uint32_t>(labels_.size());
    labels_.push_back(box);
    if (!gridded(box)) {
      unindexed_labels_.push_back(number);
      return;
    }
    for_each_cell(box, [&](std::uint64_t cell) {
      label_cells_[cell].push_back(number);
      return false;
    });
  }

  // Whether `box` strictly overlaps an obstacle that belongs to neither of
  // the nodes `from` and `to`, or a placed label.
  bool blocks(const Aabb& box, std::string_view from, std::string_view to) const {
    auto hits = [&](std::size_t index) {
      const Obstacle& o = fixed_[index];
      if (o.owner && (*o.owner == from || *o.owner == to)) return false;
      return strictly_overlaps(box, o.box);
    };
    if (index_.any_in_cells(box, hits)) return true;
    if (std::any_of(unindexed_.begin(), unindexed_.end(), hits)) return true;
    return covers_label(box);
  }

 private:
  static constexpr double kCellSize = 64;

  static bool gridded(const Aabb& b) {
    return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y) &&
           b.min_x <= b.max_x && b.min_y <= b.max_y;
  }

  static std::int64_t cell_of(double v) {
    constexpr double limit = 1e15;  // far beyond any scene, and exact as a cell number
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kCellSize), -limit, limit));
  }

  // Calls visit(cell key) for each cell the (gridded) box covers until it
  // returns true; tells whether it did.
  template <class Visit>
  static bool for_each_cell(const Aabb& b, Visit&& visit) {
    for (std::int64_t row = cell_of(b.min_y); row <= cell_of(b.max_y); ++row)
      for (std::int64_t column = cell_of(b.min_x); column <= cell_of(b.max_x); ++column)
        if (visit((static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint64_t>(column))) return true;
    return false;
  }

  // Two boxes that strictly overlap share an interior point, hence a cell of
  // both; a query the grid cannot hold is tested against every label.
  bool covers_label(const Aabb& box) const {
    const auto hits = [&](std::uint32_t number) { return strictly_overlaps(box, labels_[number]); };
    if (std::any_of(unindexed_labels_.begin(), unindexed_labels_.end(), hits)) return true;
    if (!gridded(box)) return std::any_of(labels_.begin(), labels_.end(), [&](const Aabb& l) { return strictly_overlaps(box, l); });
    return for_each_cell(box, [&](std::uint64_t cell) {
      auto it = label_cells_.find(cell);
      return it != label_cells_.end() && std::any_of(it->second.begin(), it->second.end(), hits);
    });
  }

  std::vector<Obstacle> fixed_;
  std::vector<std::size_t> unindexed_;
  SpatialHash index_;
  std::vector<Aabb> labels_;
  std::vector<std::uint32_t> unindexed_labels_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> label_cells_;
};

ObstacleSet static_obstacles(std::span<const SceneNode> nodes, std::span<const ScenePort> ports) {
  ObstacleSet grid;
  for (const SceneNode& n : nodes)
    for (const Aabb& box : label_obstacles_of(n)) grid.insert_fixed(box, &n.id);
  for (const ScenePort& p : ports) grid.insert_fixed(port_square(p), &p.node_id);
  return grid;
}

// The segment a label sits next to: the longest, horizontal ones counting
// three times; the first of equals.
struct AnchorSegment {
  double x1, y1, x2, y2;
  bool horizontal;
  double length;  // |dx| + |dy|
  double mx, my;  // midpoint
};

AnchorSegment anchor_segment(const std::vector<std::pair<double, double>>& points) {
  AnchorSegment best{};
  double best_weight = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    auto [x1, y1] = points[i];
    auto [x2, y2] = points[i + 1];
    double length = std::abs(x2 - x1) + std::abs(y2 - y1);
    bool horizontal = std::abs(y2 - y1) < kHorizontalTolerance;
    double weight = horizontal ? kHorizontalWeight * length : length;
    if (i > 0 && !(weight > best_weight)) continue;
    best = {x1, y1, x2, y2, horizontal, length, (x1 + x2) / 2, (y1 + y2) / 2};
    best_weight = weight;
  }
  return best;
}

// A label anchor to try. Higher scores are tried first: the spot centred on
// the anchor segment, then spots along it (above before below, or left before
// right), then the rings around the midpoint. The segment's length is part of
// every segment score, so on a very short segment the farthest rows rank
// below the rings.
struct Candidate {
  double x, y, score;
};

// At most 21 segment candidates and 18 ring candidates.
using Candidates = std::vector<Candidate>;

constexpr std::array<double, 5> kFractions{0.5, 0.4, 0.6, 0.35, 0.65};

void horizontal_candidates(const AnchorSegment& s, double w, Candidates& out) {
  double l = s.length;
  out.push_back({s.mx - w / 2, s.my - 14, l + 1000});
  for (double f : kFractions) {
    double cx = s.x1 + (s.x2 - s.x1) * f - w / 2;
    out.push_back({cx, s.my - 14, l + 100});
    out.push_back({cx, s.my - 22, l + 80});
    out.push_back({cx, s.my + 16, l + 40});
    out.push_back({cx, s.my + 26, l + 20});
  }
}

void vertical_candidates(const AnchorSegment& s, double w, Candidates& out) {
  double l = s.length;
  out.push_back({s.mx - w - 8, s.my, l + 1000});
  for (double f : kFractions) {
    double cy = s.y1 + (s.y2 - s.y1) * f;
    out.push_back({s.mx - 10 - w, cy, l + 90});
    out.push_back({s.mx + 10, cy, l + 70});
  }
}

// Rings of growing distance around the spot above the midpoint.
void ring_candidates(const AnchorSegment& s, double w, Candidates& out) {
  double bx = s.mx - w / 2, by = s.my - 16;
  constexpr std::array<std::pair<double, double>, 3> kRings{{{12, 29}, {24, 28}, {36, 27}}};
  for (auto [d, score] : kRings) {
    const std::array<std::pair<double, double>, 6> offsets{{{0, -d}, {d, -d}, {-d, -d}, {d, 0}, {-d, 0}, {0, d}}};
    for (auto [dx, dy] : offsets) out.push_back({bx + dx, by + dy, score});
  }
}

void collect_candidates(const AnchorSegment& s, double w, Candidates& out) {
  out.clear();
  if (s.horizontal)
    horizontal_candidates(s, w, out);
  else
    vertical_candidates(s, w, out);
  ring_candidates(s, w, out);
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
}

Aabb label_box(double x, double y, std::string_view label) {
  return text_aabb(x, y, kEdgeLabelFont, label).expanded(kLabelMargin);
}

void place_label(SceneEdge& edge, ObstacleSet& grid, Candidates& candidates) {
  AnchorSegment s = anchor_segment(edge.points);
  double w = text_width(edge.label, kEdgeLabelFont);
  collect_candidates(s, w, candidates);
  double reach = w / 2 + kReachBeyondHalfWidth;
  for (const Candidate& c : candidates) {
    double dx = c.x + w / 2 - s.mx, dy = c.y - s.my;
    if (std::sqrt(dx * dx + dy * dy) > reach) continue;
    Aabb box = label_box(c.x, c.y, edge.label);
    if (grid.blocks(box, edge.from, edge.to)) continue;
    edge.label_x = c.x;
    edge.label_y = c.y;
    grid.insert_label(box);
    return;
  }
  // Nowhere free: the label still gets the spot at the midpoint, and later
  // labels keep clear of it.
  edge.label_x = s.mx - w / 2;
  edge.label_y = s.horizontal ? s.my - 16 : s.my;
  grid.insert_label(label_box(edge.label_x, edge.label_y, edge.label));
}

}  // namespace

std::vector<std::size_t> label_placement_order(std::span<const SceneEdge> edges) {
  std::vector<std::size_t> order(edges.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const SceneEdge& ea = edges[a];
    const SceneEdge& eb = edges[b];
    if (ea.label.size() != eb.label.size()) return ea.label.size() > eb.label.size();
    return ea.id < eb.id;
  });
  return order;
}

std::vector<Aabb> label_obstacles_of(const SceneNode& n) {
  if (!n.group) return {Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(kNodeMargin)};
  const double left = n.x - kFrameBand, right = n.x + n.w + kFrameBand;
  return {{left, n.y - kFrameBand, right, n.y + kFrameHeaderBand},
          {left, n.y + n.h - kFrameFooterBand, right, n.y + n.h + kFrameBand},
          {left, n.y, n.x + kFrameSideBand, n.y + n.h},
          {n.x + n.w - kFrameSideBand, n.y, right, n.y + n.h}};
}

Aabb port_square(const ScenePort& p) {
  return {p.x - kPortHalfSide, p.y - kPortHalfSide, p.x + kPortHalfSide, p.y + kPortHalfSide};
}

void place_edge_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                       std::span<const ScenePort> ports) {
  place_edge_labels(edges, nodes, ports, {});
}

void place_edge_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                       std::span<const ScenePort> ports, std::span<const Aabb> placed_labels) {
  ObstacleSet grid = static_obstacles(nodes, ports);
  grid.index_fixed();
  for (const Aabb& box : placed_labels) grid.insert_label(box.expanded(kLabelMargin));
  Candidates candidates;
  candidates.reserve(40);
  for (std::size_t index : label_placement_order(edges)) {
    SceneEdge& edge = edges[index];
    if (edge.points.size() < 2 || domain::is_blank(edge.label)) continue;
    place_label(edge, grid, candidates);
  }
}

}  // namespace borvane::scene