#include "scene/labels/label_rescue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "domain/text.hpp"
#include "scene/geom/collision.hpp"
#include "scene/labels/edge_labels.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene {

namespace {

// Kept free around a moved label; less than the placer's margin, so that
// crowded places still offer a spot.
constexpr double kRescueMargin = 4;
// The height of a group frame's header band, where its children start.
constexpr double kDrawnHeader = 48;
constexpr double kCell = 64;
// Rings around the label's spot, this far apart, this many of them.
constexpr double kRingStep = 12;
constexpr int kRings = 24;
constexpr std::array<double, 5> kFractions{0.5, 0.3, 0.7, 0.15, 0.85};

std::uint64_t cell_key(std::int64_t col, std::int64_t row) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
}

template <class F>
void for_cells(const Aabb& box, F&& f) {
  const auto c0 = static_cast<std::int64_t>(std::floor(box.min_x / kCell));
  const auto c1 = static_cast<std::int64_t>(std::floor(box.max_x / kCell));
  const auto r0 = static_cast<std::int64_t>(std::floor(box.min_y / kCell));
  const auto r1 = static_cast<std::int64_t>(std::floor(box.max_y / kCell));
  for (std::int64_t c = c0; c <= c1; ++c)
    for (std::int64_t r = r0; r <= r1; ++r) f(cell_key(c, r));
}

bool finite(const Aabb& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y) &&
         b.max_x - b.min_x < 1e6 && b.max_y - b.min_y < 1e6;
}

// What a label may not cover: the boxes and ports of nodes (of its own two
// nodes only the cards) and the other labels, which move while the pass
// runs.
class Occupancy {
 public:
  Occupancy(std::span<const SceneEdge> edges, std::span<const SceneNode> nodes, std::span<const ScenePort> ports)
      : edges_(edges), labels_(edges.size()), placed_(edges.size(), 0) {
    measures_.reserve(edges.size());
    for (const SceneEdge& e : edges) measures_.push_back(measure_text(kEdgeLabelFont, e.label));
    // A label may lie on the frame bands of its own two nodes (it sits next
    // to its route, which starts and ends there), but not on their cards,
    // where it would hide the names and members, nor on any port, where it
    // would hide where a route meets its box.
    for (const SceneNode& n : nodes) {
      for (const Aabb& box : label_obstacles_of(n)) add_fixed(box, &n.id, n.group);
      // The placer keeps only the upper part of a frame's header clear; a
      // label rescued here keeps off the whole header as drawn.
      if (n.group) add_fixed(Aabb::from_rect(n.x, n.y, n.w, kDrawnHeader), &n.id, true);
    }
    for (const ScenePort& p : ports) add_fixed(port_square(p), &p.node_id, false);
    fixed_index_ = SpatialHash::build(fixed_, kCell);
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const SceneEdge& e = edges[k];
      if (e.points.size() >= 2 && !domain::is_blank(e.label)) place(k, e.label_x, e.label_y);
    }
  }

  // Whether edge k's label at (x, y), grown by `margin`, covers anything;
  // of the other labels only those of the edges `counts` accepts.
  template <class Counts>
  bool covers(std::size_t k, double x, double y, double margin, Counts&& counts) const {
    const SceneEdge& e = edges_[k];
    const Aabb box = text_aabb(x, y, kEdgeLabelFont, measures_[k]).expanded(margin);
    if (!finite(box)) return false;
    const auto fixed_hit = [&](std::size_t i) {
      const std::string* owner = owners_[i];
      if (own_may_cover_[i] && (*owner == e.from || *owner == e.to)) return false;
      return strictly_overlaps(box, fixed_[i]);
    };
    if (fixed_index_.any_in_cells(box, fixed_hit)) return true;
    bool hit = false;
    for_cells(box, [&](std::uint64_t key) {
      if (hit) return;
      auto it = cells_.find(key);
      if (it == cells_.end()) return;
      for (std::size_t other : it->second)
        if (other != k && counts(other) && strictly_overlaps(box, labels_[other])) hit = true;
    });
    return hit;
  }

  void move(std::size_t k, double x, double y) {
    for_cells(labels_[k], [&](std::uint64_t key) {
      auto& list = cells_[key];
      list.erase(std::remove(list.begin(), list.end(), k), list.end());
    });
    place(k, x, y);
  }

 private:
  void add_fixed(const Aabb& box, const std::string* owner, bool own_may_cover) {
    if (!finite(box)) return;
    fixed_.push_back(box);
    owners_.push_back(owner);
    own_may_cover_.push_back(own_may_cover ? 1 : 0);
  }

  void place(std::size_t k, double x, double y) {
    labels_[k] = text_aabb(x, y, kEdgeLabelFont, measures_[k]);
    if (!finite(labels_[k])) return;
    placed_[k] = 1;
    for_cells(labels_[k], [&](std::uint64_t key) { cells_[key].push_back(k); });
  }

  std::span<const SceneEdge> edges_;
  std::vector<TextMeasure> measures_;  // each edge's label, measured once
  std::vector<Aabb> fixed_;
  std::vector<const std::string*> owners_;
  std::vector<char> own_may_cover_;  // whether the owner's own labels may cover it
  SpatialHash fixed_index_;
  std::vector<Aabb> labels_;  // raw label box per edge
  std::vector<char> placed_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

// A spot for a label's baseline start, with the squared distance from the
// label's centre there to its route (the order of spots is all that counts,
// and squares keep it).
struct Spot {
  double x, y, distance;
};

double squared_distance_to_route(Point c, std::span<const Point> route) {
  double best = INFINITY;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Point a = route[i - 1], b = route[i];
    const double px = std::clamp(c.first, std::min(a.first, b.first), std::max(a.first, b.first));
    const double py = std::clamp(c.second, std::min(a.second, b.second), std::max(a.second, b.second));
    const double dx = c.first - px, dy = c.second - py;
    best = std::min(best, dx * dx + dy * dy);
  }
  return best;
}

// Spots beside every segment of the route, then rings around the label's
// current spot.
std::vector<Spot> spots_for(const SceneEdge& e) {
  const double w = text_width(e.label, kEdgeLabelFont);
  const Aabb at_origin = text_aabb(0, 0, kEdgeLabelFont, e.label);
  const auto spot = [&](double x, double y) {
    const Point centre{x + (at_origin.min_x + at_origin.max_x) / 2, y + (at_origin.min_y + at_origin.max_y) / 2};
    return Spot{x, y, squared_distance_to_route(centre, e.points)};
  };
  std::vector<Spot> out;
  for (std::size_t i = 1; i < e.points.size(); ++i) {
    const auto [x1, y1] = e.points[i - 1];
    const auto [x2, y2] = e.points[i];
    const bool horizontal = std::abs(y2 - y1) < 1;
    for (double f : kFractions) {
      const double cx = x1 + (x2 - x1) * f, cy = y1 + (y2 - y1) * f;
      if (horizontal) {
        for (double dy : {-14.0, 16.0, -28.0, 30.0}) out.push_back(spot(cx - w / 2, cy + dy));
      } else {
        out.push_back(spot(cx - 10 - w, cy));
        out.push_back(spot(cx + 10, cy));
      }
    }
  }
  for (int r = 1; r <= kRings; ++r) {
    for (int dx = -r; dx <= r; ++dx) {
      for (int dy = -r; dy <= r; ++dy) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        out.push_back(spot(e.label_x + dx * kRingStep, e.label_y + dy * kRingStep));
      }
    }
  }
  return out;
}

// The spots nearest to the route first (in list order among equals), taken
// one at a time: most labels settle on one of the first few, so the spots
// are kept in a heap rather than sorted.
class SpotsByDistance {
 public:
  explicit SpotsByDistance(const std::vector<Spot>& spots) {
    heap_.reserve(spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) heap_.push_back({spots[i], i});
    std::make_heap(heap_.begin(), heap_.end(), farther);
  }
  bool empty() const { return heap_.empty(); }
  Spot next() {
    std::pop_heap(heap_.begin(), heap_.end(), farther);
    const Spot s = heap_.back().spot;
    heap_.pop_back();
    return s;
  }

 private:
  struct Entry {
    Spot spot;
    std::size_t index;  // in the list, to keep list order among equals
  };
  // Heap order: the top is the nearest spot, the earlier one among equals.
  static bool farther(const Entry& a, const Entry& b) {
    return a.spot.distance != b.spot.distance ? a.spot.distance > b.spot.distance : a.index > b.index;
  }
  std::vector<Entry> heap_;
};

}  // namespace

std::size_t rescue_covering_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                   std::span<const ScenePort> ports) {
  Occupancy occupied(edges, nodes, ports);
  const std::vector<std::size_t> order = label_placement_order(edges);
  // A label that covers a label placed before it gives way; one that covers
  // a later label stays, and the later one moves when its turn comes.
  std::vector<std::size_t> rank(edges.size());
  for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  std::size_t moved = 0;
  for (std::size_t k : order) {
    SceneEdge& e = edges[k];
    if (e.points.size() < 2 || domain::is_blank(e.label)) continue;
    const auto earlier = [&](std::size_t other) { return rank[other] < rank[k]; };
    if (!occupied.covers(k, e.label_x, e.label_y, 0, earlier)) continue;
    for (SpotsByDistance spots(spots_for(e)); !spots.empty();) {
      const Spot s = spots.next();
      if (occupied.covers(k, s.x, s.y, kRescueMargin, [](std::size_t) { return true; })) continue;
      e.label_x = s.x;
      e.label_y = s.y;
      occupied.move(k, s.x, s.y);
      ++moved;
      break;
    }
  }
  return moved;
}

}  // namespace borvane::scene
