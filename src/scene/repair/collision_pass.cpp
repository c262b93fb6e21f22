#include "scene/repair/collision_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "domain/text.hpp"
#include "scene/geom/collision.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::collision_pass {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Foreign boxes are avoided with a margin of 2, labels with 10; a detour
// keeps 12 away from the box it avoids.
constexpr double kLeafMargin = 2;
constexpr double kLabelMargin = 10;
constexpr double kDetourMargin = 12;
// Limits of the repair: detours per edge in passes 1, 2 and 4, growth of a
// route per detour, and its length budget against the route it started as.
constexpr int kBoxRepairs = 10;
constexpr int kLabelRepairs = 8;
constexpr int kFinalRepairs = 6;
constexpr std::size_t kMaxGrowth = 10;
constexpr double kBudgetFactor = 3;
// The fallback route runs this far below the lower of the two end boxes.
constexpr double kFallbackDrop = 28;
// Crossing hops: distance of the hop from the crossed segment, the most
// hops per call and how much longer a hopped route may become.
constexpr double kHopOffset = 14;
constexpr int kMaxHops = 32;
constexpr double kHopGrowth = 2.5;
// Cell size of the obstacle grids.
constexpr double kGridCell = 64;

bool inside(const Aabb& box, Point p) {
  return box.min_x <= p.first && p.first <= box.max_x && box.min_y <= p.second && p.second <= box.max_y;
}

bool hits(const Aabb& box, Point a, Point b) { return segment_hits_aabb(box, a.first, a.second, b.first, b.second); }

double clamped(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

double manhattan(Point a, Point b) { return std::abs(a.first - b.first) + std::abs(a.second - b.second); }

// ---- obstacle lookup ----

// The segment's bounding box; none when an end is not finite. Any point a
// segment shares with a closed box lies in a grid cell of both.
std::optional<Aabb> segment_box(Point a, Point b) {
  if (!std::isfinite(a.first) || !std::isfinite(a.second) || !std::isfinite(b.first) || !std::isfinite(b.second)) {
    return std::nullopt;
  }
  return Aabb{std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
              std::max(a.second, b.second)};
}

// Whether a grid built over the box holds it in the cells a hitting segment
// reaches: not for a non-finite or inside-out box, which are tested always.
bool grid_holds(const SpatialHash& hash, const Aabb& b) {
  return hash.indexes(b) && b.min_x <= b.max_x && b.min_y <= b.max_y;
}

// One edge's obstacle list, scanned in list order for every segment.
class ObstacleScan {
 public:
  explicit ObstacleScan(std::span<const Obstacle> obstacles) : obstacles_(obstacles) {}

  // The first obstacle in list order the segment hits, or none.
  const Aabb* first_hit(Point a, Point b) const {
    for (const Obstacle& o : obstacles_) {
      if (hits(o.box, a, b)) return &o.box;
    }
    return nullptr;
  }
  // How many obstacles the segment hits.
  std::size_t count_hits(Point a, Point b) const {
    std::size_t count = 0;
    for (const Obstacle& o : obstacles_) count += hits(o.box, a, b) ? 1 : 0;
    return count;
  }

 private:
  std::span<const Obstacle> obstacles_;
};

// The obstacles of all edges of one call, in one grid. Nodes and labels do
// not move during the pass, so the boxes are gathered and indexed once:
// every non-group node grown by 2 in node order, then the label box of every
// labelled edge in edge order. One edge's obstacle list is this list with
// its end nodes' entries turned into their interiors (or left out for an end
// holding the other end), its own label left out and, without labels, all
// labels left out. Those changes keep the list order, so the first obstacle
// of the edge's list is the one with the smallest shared position.
class SceneObstacles {
 public:
  SceneObstacles(std::span<const SceneNode> nodes, std::span<const SceneEdge> edges) {
    for (const SceneNode& n : nodes) {
      if (n.group) continue;
      positions_of_[n.id].push_back(boxes_.size());
      boxes_.push_back(Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(kLeafMargin));
      nodes_.push_back(&n);
    }
    node_count_ = boxes_.size();
    label_at_.assign(edges.size(), kNone);
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const SceneEdge& e = edges[k];
      if (domain::is_blank(e.label)) continue;
      label_at_[k] = boxes_.size();
      boxes_.push_back(text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label).expanded(kLabelMargin));
    }
    hash_ = SpatialHash::build(boxes_, kGridCell);
    held_.resize(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      held_[i] = grid_holds(hash_, boxes_[i]) ? 1 : 0;
      if (!held_[i]) always_.push_back(i);
    }
  }

  // The obstacle list of edge `index`, as obstacles_for_edge builds it.
  class EdgeView {
   public:
    const Aabb* first_hit(Point a, Point b) const {
      std::size_t best = kNone;
      const Aabb* best_box = nullptr;
      const auto consider = [&](std::size_t i) {
        if (i >= best) return;
        const Aabb* box = box_at(i);
        if (box && hits(*box, a, b)) {
          best = i;
          best_box = box;
        }
      };
      visit(a, b, consider);
      return best_box;
    }

    std::size_t count_hits(Point a, Point b) const {
      std::size_t count = 0;
      visit(a, b, [&](std::size_t i) {
        const Aabb* box = box_at(i);
        count += box && hits(*box, a, b) ? 1 : 0;
      });
      return count;
    }

   private:
    friend class SceneObstacles;
    EdgeView(const SceneObstacles& all, std::size_t limit, std::size_t own_label)
        : all_(all), limit_(limit), own_label_(own_label) {}

    // The edge's box at a shared position, or none when its list leaves the
    // position out.
    const Aabb* box_at(std::size_t i) const {
      if (i >= limit_ || i == own_label_) return nullptr;
      for (const auto& [at, interior] : ends_) {
        if (at == i) return interior ? &*interior : nullptr;
      }
      return &all_.boxes_[i];
    }

    // Calls f once for every shared position whose box the segment may hit:
    // the grid candidates, the end entries and the boxes the grid does not
    // hold, or every position for a segment the grid cannot place.
    template <class F>
    void visit(Point a, Point b, F&& f) const {
      const std::optional<Aabb> query = segment_box(a, b);
      if (!query) {
        for (std::size_t i = 0; i < limit_; ++i) f(i);
        return;
      }
      // An interior may reach beyond its grown box (a box narrower than 3),
      // so end entries are tested apart from the grid.
      for (const auto& [at, interior] : ends_) f(at);
      for (std::size_t i : all_.always_) {
        if (!is_end(i)) f(i);
      }
      for (std::size_t i : all_.hash_.query_aabb(*query)) {
        if (all_.held_[i] && !is_end(i)) f(i);
      }
    }

    bool is_end(std::size_t i) const {
      for (const auto& end : ends_) {
        if (end.first == i) return true;
      }
      return false;
    }

    const SceneObstacles& all_;
    std::size_t limit_;
    std::size_t own_label_;
    std::vector<std::pair<std::size_t, std::optional<Aabb>>> ends_;  // position, interior or left out
  };

  EdgeView view(const SceneEdge& edge, std::size_t index, bool with_labels, EndNesting nesting) const {
    EdgeView v(*this, with_labels ? boxes_.size() : node_count_, label_at_[index]);
    const auto add_ends = [&](std::string_view id, bool holds_other) {
      auto it = positions_of_.find(id);
      if (it == positions_of_.end()) return;
      for (std::size_t at : it->second) {
        if (v.is_end(at)) continue;  // an edge from a box to itself
        v.ends_.emplace_back(at, holds_other ? std::nullopt : std::optional<Aabb>(interior_of(*nodes_[at])));
      }
    };
    add_ends(edge.from, nesting.source_holds_target);
    add_ends(edge.to, nesting.target_holds_source);
    return v;
  }

  // Positions of the non-group nodes, other than the edge's ends, whose box
  // grown by 2 some segment of the route hits, in node order.
  std::vector<const SceneNode*> nodes_hit_by(const SceneEdge& edge) const {
    std::vector<char> hit(node_count_, 0);
    const std::vector<Point>& pts = edge.points;
    for (std::size_t s = 1; s < pts.size(); ++s) {
      const Point a = pts[s - 1];
      const Point b = pts[s];
      const auto test = [&](std::size_t i) {
        if (i < node_count_ && !hit[i] && hits(boxes_[i], a, b)) hit[i] = 1;
      };
      const std::optional<Aabb> query = segment_box(a, b);
      if (!query) {
        for (std::size_t i = 0; i < node_count_; ++i) test(i);
        continue;
      }
      for (std::size_t i : always_) test(i);
      hash_.any_in_cells(*query, [&](std::size_t i) {
        test(i);
        return false;
      });
    }
    std::vector<const SceneNode*> out;
    for (std::size_t i = 0; i < node_count_; ++i) {
      if (hit[i] && nodes_[i]->id != edge.from && nodes_[i]->id != edge.to) out.push_back(nodes_[i]);
    }
    return out;
  }

 private:
  std::vector<Aabb> boxes_;
  std::vector<const SceneNode*> nodes_;  // the node of each node position
  std::size_t node_count_ = 0;
  std::vector<std::size_t> label_at_;  // position of each edge's label, kNone without one
  std::unordered_map<std::string_view, std::vector<std::size_t>> positions_of_;
  SpatialHash hash_;
  std::vector<char> held_;            // whether the grid holds the box at a position
  std::vector<std::size_t> always_;  // positions the grid does not hold
};

// The non-group nodes, other than the edge's ends, whose box grown by 2 some
// segment of the route hits, in node order; by a plain scan.
std::vector<const SceneNode*> nodes_hit_by(const SceneEdge& edge, std::span<const SceneNode> nodes) {
  std::vector<const SceneNode*> out;
  for (const SceneNode& n : nodes) {
    if (n.group || n.id == edge.from || n.id == edge.to) continue;
    const Aabb grown = Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(kLeafMargin);
    for (std::size_t s = 1; s < edge.points.size(); ++s) {
      if (hits(grown, edge.points[s - 1], edge.points[s])) {
        out.push_back(&n);
        break;
      }
    }
  }
  return out;
}

template <class Obstacles>
std::size_t hit_count(const std::vector<Point>& path, const Obstacles& obstacles) {
  std::size_t total = 0;
  for (std::size_t i = 1; i < path.size(); ++i) total += obstacles.count_hits(path[i - 1], path[i]);
  return total;
}

// The repair loop of repair_edge over either kind of obstacle lookup.
template <class Obstacles>
std::vector<Point> repair_with(std::span<const Point> points, const Obstacles& obstacles, int limit) {
  std::vector<Point> path = simplify_polyline(points);
  if (path.size() < 2) return path;
  const double budget = kBudgetFactor * std::max(path_length(path), 1.0);
  std::size_t current_hits = hit_count(path, obstacles);
  for (int made = 0; current_hits > 0 && made < limit; ++made) {
    // The first segment in path order that hits anything, and the first
    // obstacle in list order it hits.
    std::size_t seg = 0;
    const Aabb* box = nullptr;
    for (; seg + 1 < path.size(); ++seg) {
      box = obstacles.first_hit(path[seg], path[seg + 1]);
      if (box) break;
    }
    if (!box) break;  // cannot happen while hits remain
    const std::vector<Point> detour = detour_around(box->expanded(kDetourMargin), path[seg], path[seg + 1]);
    std::vector<Point> next(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(seg) + 1);
    next.insert(next.end(), detour.begin() + 1, detour.end());
    next.insert(next.end(), path.begin() + static_cast<std::ptrdiff_t>(seg) + 2, path.end());
    next = simplify_polyline(next);
    if (next.size() > path.size() + kMaxGrowth || path_length(next) > budget || next == path) break;
    const std::size_t next_hits = hit_count(next, obstacles);
    if (next_hits >= current_hits) break;
    path = std::move(next);
    current_hits = next_hits;
  }
  return path;
}

// ---- crossing hops ----

enum class Direction { Horizontal, Vertical, Neither };

Direction direction_of(Point a, Point b) {
  const double dx = std::abs(b.first - a.first);
  const double dy = std::abs(b.second - a.second);
  if (dx > 0.5 && dy < 0.5) return Direction::Horizontal;
  if (dx < 0.5 && dy > 0.5) return Direction::Vertical;
  return Direction::Neither;
}

// Whether horizontal h0-h1 and vertical v0-v1 cross away from their ends
// (more than 1 inside both).
bool cross_strictly(Point h0, Point h1, Point v0, Point v1) {
  const double hy = h0.second;
  const double vx = v0.first;
  const double hx_min = std::min(h0.first, h1.first);
  const double hx_max = std::max(h0.first, h1.first);
  const double vy_min = std::min(v0.second, v1.second);
  const double vy_max = std::max(v0.second, v1.second);
  return hx_min + 1 < vx && vx < hx_max - 1 && vy_min + 1 < hy && hy < vy_max - 1;
}

// Whether two segments cross strictly, in either orientation.
bool segments_cross(Point a0, Point a1, Point b0, Point b1) {
  const Direction da = direction_of(a0, a1);
  const Direction db = direction_of(b0, b1);
  if (da == Direction::Horizontal && db == Direction::Vertical) return cross_strictly(a0, a1, b0, b1);
  if (da == Direction::Vertical && db == Direction::Horizontal) return cross_strictly(b0, b1, a0, a1);
  return false;
}

bool routes_cross(const std::vector<Point>& a, const std::vector<Point>& b) {
  for (std::size_t i = 1; i < a.size(); ++i) {
    for (std::size_t j = 1; j < b.size(); ++j) {
      if (segments_cross(a[i - 1], a[i], b[j - 1], b[j])) return true;
    }
  }
  return false;
}

// The first strict crossing of a horizontal and a vertical segment of two
// routes, found by walking k's segments in path order: which route owns the
// horizontal segment and where the two segments start.
struct Crossing {
  bool hopping_is_k = true;
  std::size_t horizontal = 0;  // index of the horizontal segment's first point in the hopping route
  std::size_t vertical = 0;    // index of the vertical segment's first point in the crossed route
};

std::optional<Crossing> first_crossing(const std::vector<Point>& k, const std::vector<Point>& l) {
  for (std::size_t i = 0; i + 1 < k.size(); ++i) {
    const Direction dk = direction_of(k[i], k[i + 1]);
    if (dk == Direction::Neither) continue;
    for (std::size_t j = 0; j + 1 < l.size(); ++j) {
      if (dk == Direction::Horizontal) {
        if (direction_of(l[j], l[j + 1]) == Direction::Vertical && cross_strictly(k[i], k[i + 1], l[j], l[j + 1])) {
          return Crossing{true, i, j};
        }
      } else if (direction_of(l[j], l[j + 1]) == Direction::Horizontal &&
                 cross_strictly(l[j], l[j + 1], k[i], k[i + 1])) {
        return Crossing{false, j, i};
      }
    }
  }
  return std::nullopt;
}

// The hopping route with its horizontal segment at `at` led around the
// nearer end of the vertical segment v0-v1, keeping the route's direction.
std::vector<Point> hopped(const std::vector<Point>& route, std::size_t at, Point v0, Point v1) {
  const Point a = route[at];
  const Point b = route[at + 1];
  const double ay = a.second;
  const double vx = v0.first;
  const double vy_min = std::min(v0.second, v1.second);
  const double vy_max = std::max(v0.second, v1.second);
  const double level = std::abs(ay - vy_min) <= std::abs(ay - vy_max) ? vy_min - kHopOffset : vy_max + kHopOffset;
  const bool rightwards = a.first <= b.first;
  std::vector<Point> hop{rightwards ? a : b,        {vx - kHopOffset, ay}, {vx - kHopOffset, level},
                         {vx + kHopOffset, level}, {vx + kHopOffset, ay}, rightwards ? b : a};
  if (b.first < a.first) std::reverse(hop.begin(), hop.end());
  std::vector<Point> out(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), hop.begin(), hop.end());
  out.insert(out.end(), route.begin() + static_cast<std::ptrdiff_t>(at) + 2, route.end());
  return simplify_polyline(out);
}

bool share_an_end(const SceneEdge& a, const SceneEdge& b) {
  return a.from == b.from || a.from == b.to || a.to == b.from || a.to == b.to;
}

// ---- the whole pass ----

// Node lookups by id: the map of the pass (a later node with the same id
// wins) and the first node with an id (used for the clearance requests).
struct NodeMaps {
  std::unordered_map<std::string_view, const SceneNode*> last;
  std::unordered_map<std::string_view, const SceneNode*> first;

  explicit NodeMaps(std::span<const SceneNode> nodes) {
    for (const SceneNode& n : nodes) {
      last[n.id] = &n;
      first.emplace(n.id, &n);
    }
  }
  static const SceneNode* find(const std::unordered_map<std::string_view, const SceneNode*>& map,
                               std::string_view id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
  }
};

using RequestMap = std::map<std::tuple<std::string, std::string, std::string>, double>;

// The request for a route that passes `hit`: when an end of the route has
// the same parent as the hit box, widen the gap between the two.
void request_clearance(const SceneEdge& edge, const SceneNode& hit, const NodeMaps& maps, const ParentMap& parent_of,
                       RequestMap& requests) {
  if (!hit.parent_id) return;
  const std::string& parent = *hit.parent_id;
  std::string_view anchor_id;
  bool found = false;
  for (std::string_view end : {std::string_view(edge.from), std::string_view(edge.to)}) {
    const std::string_view* p = parent_in(parent_of, end);
    if (p && *p == parent) {
      anchor_id = end;
      found = true;
      break;
    }
  }
  if (!found) return;
  const SceneNode* anchor = NodeMaps::find(maps.first, anchor_id);
  const SceneNode* other = NodeMaps::find(maps.first, hit.id);
  if (!anchor || !other) return;
  auto key = anchor->x <= other->x ? std::make_tuple(parent, anchor->id, other->id)
                                   : std::make_tuple(parent, other->id, anchor->id);
  auto [it, inserted] = requests.emplace(std::move(key), kClearanceGap);
  if (!inserted) it->second = std::max(it->second, kClearanceGap);
}

}  // namespace

EndNesting end_nesting(std::string_view from, std::string_view to, const ParentMap& parent_of) {
  return {is_ancestor(from, to, parent_of), is_ancestor(to, from, parent_of)};
}

Aabb interior_of(const SceneNode& node) {
  return {node.x + 4, node.y + 4, std::max(node.x + node.w - 4, node.x + 5), std::max(node.y + node.h - 4, node.y + 5)};
}

double path_length(std::span<const Point> points) {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += manhattan(points[i - 1], points[i]);
  return total;
}

Point nearest_border_point(const SceneNode& node, Point p) {
  const auto [px, py] = p;
  const double side_x = std::abs(node.x - px) <= std::abs(node.x + node.w - px) ? node.x : node.x + node.w;
  const Point side{side_x, clamped(py, node.y, node.y + node.h)};
  const double along = clamped(px, node.x, node.x + node.w);
  const Point top{along, node.y};
  const Point bottom{along, node.y + node.h};
  Point best = side;
  if (manhattan(top, p) < manhattan(best, p)) best = top;
  if (manhattan(bottom, p) < manhattan(best, p)) best = bottom;
  return best;
}

void escape_endpoint_interiors(std::vector<Point>& points, const SceneNode& source, const SceneNode& target,
                               EndNesting nesting) {
  if (points.empty()) return;
  const Aabb source_in = interior_of(source);
  const Aabb target_in = interior_of(target);
  if (inside(source_in, points.front())) points.front() = nearest_border_point(source, points.front());
  if (inside(target_in, points.back())) points.back() = nearest_border_point(target, points.back());

  // An end that contains the other end is passed through on purpose: the
  // route has to run inside it to reach the box nested in it.
  const bool test_source = !nesting.source_holds_target;
  const bool test_target = !nesting.target_holds_source;
  const auto in_end = [&](Point p) {
    return (test_source && inside(source_in, p)) || (test_target && inside(target_in, p));
  };
  if (points.size() >= 3) {
    std::vector<Point> kept{points.front()};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      if (!in_end(points[i])) kept.push_back(points[i]);
    }
    kept.push_back(points.back());
    points = std::move(kept);
  }
  points = simplify_polyline(points);

  bool cut = points.size() < 2;
  for (std::size_t i = 1; i < points.size() && !cut; ++i) {
    cut = (test_source && hits(source_in, points[i - 1], points[i])) ||
          (test_target && hits(target_in, points[i - 1], points[i]));
  }
  if (!cut) return;
  // Out of the bottom middle of the source, along below both boxes and into
  // the bottom middle of the target.
  const double below = std::max(source.y, target.y) + std::max(source.h, target.h) + kFallbackDrop;
  const double sx = source.x + source.w / 2;
  const double tx = target.x + target.w / 2;
  const std::vector<Point> fallback{{sx, source.y + source.h}, {sx, below}, {tx, below}, {tx, target.y + target.h}};
  points = simplify_polyline(fallback);
}

std::vector<Obstacle> obstacles_for_edge(const SceneEdge& edge, std::size_t index, std::span<const SceneNode> nodes,
                                         std::span<const SceneEdge> edges, bool with_labels, EndNesting nesting) {
  std::vector<Obstacle> out;
  out.reserve(nodes.size() + (with_labels ? edges.size() : 0));
  for (const SceneNode& n : nodes) {
    if (n.group) continue;
    const bool is_source = n.id == edge.from;
    const bool is_target = n.id == edge.to;
    if (is_source || is_target) {
      const bool holds_other = (is_source && nesting.source_holds_target) || (is_target && nesting.target_holds_source);
      if (!holds_other) out.push_back({interior_of(n), kInteriorTag});
    } else {
      out.push_back({Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(kLeafMargin), kLeafTag});
    }
  }
  if (!with_labels) return out;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const SceneEdge& other = edges[k];
    if (k == index || domain::is_blank(other.label)) continue;
    out.push_back(
        {text_aabb(other.label_x, other.label_y, kEdgeLabelFont, other.label).expanded(kLabelMargin), kLabelTag});
  }
  return out;
}

std::vector<Point> repair_edge(std::span<const Point> points, std::span<const Obstacle> obstacles, int limit) {
  return repair_with(points, ObstacleScan(obstacles), limit);
}

void hop_crossings(std::span<SceneEdge> edges) {
  int accepted = 0;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    for (std::size_t l = k + 1; l < edges.size(); ++l) {
      if (accepted >= kMaxHops) return;
      SceneEdge& ek = edges[k];
      SceneEdge& el = edges[l];
      if (share_an_end(ek, el) || ek.points.size() < 2 || el.points.size() < 2) continue;
      const std::optional<Crossing> crossing = first_crossing(ek.points, el.points);
      if (!crossing) continue;
      SceneEdge& hopping = crossing->hopping_is_k ? ek : el;
      const SceneEdge& crossed = crossing->hopping_is_k ? el : ek;
      const Point v0 = crossed.points[crossing->vertical];
      const Point v1 = crossed.points[crossing->vertical + 1];
      std::vector<Point> route = hopped(hopping.points, crossing->horizontal, v0, v1);
      if (path_length(route) > kHopGrowth * path_length(hopping.points)) continue;
      if (routes_cross(route, crossed.points)) continue;
      hopping.points = std::move(route);
      ++accepted;
    }
  }
}

std::vector<ClearancePush> fix_edge_box_collisions(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                                   const ParentMap& parent_of, Lookup lookup) {
  const NodeMaps maps(nodes);
  const std::span<const SceneEdge> all(edges.data(), edges.size());
  std::vector<EndNesting> nesting;
  nesting.reserve(edges.size());
  for (const SceneEdge& e : edges) nesting.push_back(end_nesting(e.from, e.to, parent_of));
  // Nodes, labels and label positions stay put during the pass; only the
  // points change. So the grid over them serves all four passes.
  std::optional<SceneObstacles> grid;
  if (lookup == Lookup::Grid) grid.emplace(nodes, all);

  // Escapes from the end boxes, when both are drawn.
  const auto escape = [&](std::size_t i) {
    SceneEdge& e = edges[i];
    const SceneNode* source = NodeMaps::find(maps.last, e.from);
    const SceneNode* target = NodeMaps::find(maps.last, e.to);
    if (source && target) escape_endpoint_interiors(e.points, *source, *target, nesting[i]);
  };
  // Repair against the edge's obstacles; a route of fewer than two points
  // has nothing to repair.
  const auto repair = [&](std::size_t i, bool with_labels, int limit) {
    SceneEdge& e = edges[i];
    if (e.points.size() < 2) return;
    if (grid) {
      e.points = repair_with(e.points, grid->view(e, i, with_labels, nesting[i]), limit);
    } else {
      e.points = repair_edge(e.points, obstacles_for_edge(e, i, nodes, all, with_labels, nesting[i]), limit);
    }
  };

  // Pass 1: escape, gather the clearance requests of the route as routing
  // left it, repair against boxes.
  RequestMap requests;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].points.size() < 2) continue;
    escape(i);
    if (edges[i].points.size() >= 2) {
      const std::vector<const SceneNode*> passed = grid ? grid->nodes_hit_by(edges[i]) : nodes_hit_by(edges[i], nodes);
      for (const SceneNode* hit : passed) request_clearance(edges[i], *hit, maps, parent_of, requests);
    }
    repair(i, false, kBoxRepairs);
  }
  // Pass 2: repair against boxes and the labels as they were placed.
  for (std::size_t i = 0; i < edges.size(); ++i) repair(i, true, kLabelRepairs);
  // Pass 3: hops over crossings.
  hop_crossings(edges);
  // Pass 4: escape again and a last repair against boxes.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    escape(i);
    repair(i, false, kFinalRepairs);
  }

  std::vector<ClearancePush> out;
  out.reserve(requests.size());
  for (auto& [key, gap] : requests) out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), gap});
  return out;
}

}  // namespace borvane::scene::collision_pass
