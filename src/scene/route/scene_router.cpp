#include "scene/route/scene_router.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/route/stub_route.hpp"

namespace borvane::scene {

namespace {

using lattice::NodeKey;

constexpr double kCellSize = 64;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool is_finite(const Aabb& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

// The corners and side middles of a box, the router's points around it.
std::array<Point, 8> border_points(const Aabb& b) {
  const double mid_x = (b.min_x + b.max_x) / 2;
  const double mid_y = (b.min_y + b.max_y) / 2;
  return {Point{b.min_x, b.min_y}, Point{b.max_x, b.min_y}, Point{b.min_x, b.max_y}, Point{b.max_x, b.max_y},
          Point{b.min_x, mid_y},   Point{b.max_x, mid_y},   Point{mid_x, b.min_y}, Point{mid_x, b.max_y}};
}

}  // namespace

SceneRouter::SceneRouter(std::span<const Aabb> obstacles, double clearance) {
  boxes_.reserve(obstacles.size());
  for (const Aabb& o : obstacles) boxes_.push_back(o.expanded(clearance));
  hash_ = SpatialHash::build(boxes_, kCellSize);
  bounds_ = {kInfinity, kInfinity, -kInfinity, -kInfinity};
  for (const Aabb& b : boxes_) {
    if (!is_finite(b)) continue;
    bounds_ = {std::min({bounds_.min_x, b.min_x, b.max_x}), std::min({bounds_.min_y, b.min_y, b.max_y}),
               std::max({bounds_.max_x, b.min_x, b.max_x}), std::max({bounds_.max_y, b.min_y, b.max_y})};
  }
  seen_.assign(boxes_.size(), 0);

  // Every border key with the boxes that contributed it.
  std::vector<std::pair<NodeKey, std::uint32_t>> entries;
  entries.reserve(8 * boxes_.size());
  for (std::uint32_t i = 0; i < boxes_.size(); ++i)
    for (Point p : border_points(boxes_[i])) entries.emplace_back(lattice::key_of(p), i);
  std::sort(entries.begin(), entries.end());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const auto [key, box] = entries[k];
    if (keys_.empty() || keys_.back() != key) {
      keys_.push_back(key);
      owners_.push_back({box, kNone, false});
      continue;
    }
    Owners& o = owners_.back();
    if (o.first == box || o.second == box) continue;
    if (o.second == kNone) {
      o.second = box;
    } else {
      o.more = true;
    }
  }

  // The lines through the keys: columns are runs of the sorted keys, rows
  // runs of the keys ordered by (ky, kx).
  key_row_.assign(keys_.size(), kNone);
  key_column_.assign(keys_.size(), kNone);
  for (std::uint32_t k = 0; k < keys_.size(); ++k) {
    const std::uint32_t column = line_at(false, keys_[k].kx);
    lines_[column].members.push_back(k);
    key_column_[k] = column;
  }
  std::vector<std::uint32_t> by_row(keys_.size());
  for (std::uint32_t k = 0; k < keys_.size(); ++k) by_row[k] = k;
  std::stable_sort(by_row.begin(), by_row.end(),
                   [&](std::uint32_t l, std::uint32_t r) { return keys_[l].ky < keys_[r].ky; });
  for (std::uint32_t k : by_row) {
    const std::uint32_t row = line_at(true, keys_[k].ky);
    lines_[row].members.push_back(k);
    key_row_[k] = row;
  }
  for (Line& line : lines_) {
    for (std::uint32_t k : line.members) {
      const double along = static_cast<double>(line.horizontal ? keys_[k].kx : keys_[k].ky) / 2;
      line.reach = std::max(line.reach, std::abs(along));
    }
  }

  const std::size_t nodes = keys_.size() + 8;  // room for the extra nodes of a route
  distance_.assign(nodes, kInfinity);
  predecessor_.assign(nodes, kNone);
  visited_.assign(nodes, false);
}

std::uint32_t SceneRouter::line_at(bool horizontal, std::int64_t across) {
  auto& index = horizontal ? rows_ : columns_;
  auto [it, added] = index.emplace(across, static_cast<std::uint32_t>(lines_.size()));
  if (added) {
    Line line;
    line.horizontal = horizontal;
    line.across = across;
    lines_.push_back(std::move(line));
  }
  return it->second;
}

// Gathers the boxes whose closed extent across the line contains it (only
// boxes the index holds block links, as in the router) and prepares both
// walking directions.
void SceneRouter::sweep(Line& line) {
  line.swept = true;
  ++gathering_;
  const double v = static_cast<double>(line.across) / 2;
  const Aabb strip = line.horizontal ? Aabb{bounds_.min_x, v, bounds_.max_x, v} : Aabb{v, bounds_.min_y, v, bounds_.max_y};
  std::vector<Interval> found;
  hash_.any_in_cells(strip, [&](std::size_t i) {
    if (seen_[i] == gathering_) return false;
    seen_[i] = gathering_;
    const Aabb& b = boxes_[i];
    const double perp_lo = line.horizontal ? b.min_y : b.min_x;
    const double perp_hi = line.horizontal ? b.max_y : b.max_x;
    if (perp_lo > perp_hi || v < perp_lo || v > perp_hi) return false;
    const double lo = line.horizontal ? b.min_x : b.min_y;
    const double hi = line.horizontal ? b.max_x : b.max_y;
    // The segment test orders a slab's ends, so an inside-out extent along
    // the line blocks like its upright self.
    found.push_back({std::min(lo, hi), std::max(lo, hi), static_cast<std::uint32_t>(i)});
    return false;
  });
  const auto prepare = [](Sweep& s, std::vector<Interval> intervals) {
    std::sort(intervals.begin(), intervals.end(), [](const Interval& l, const Interval& r) { return l.lo < r.lo; });
    s.top.resize(intervals.size() + 1);
    s.top[0] = {{-kInfinity, -kInfinity, -kInfinity}, {kNone, kNone, kNone}};
    for (std::size_t k = 0; k < intervals.size(); ++k) {
      TopThree t = s.top[k];
      double hi = intervals[k].hi;
      std::uint32_t box = intervals[k].box;
      for (int j = 0; j < 3; ++j) {
        if (hi > t.hi[j]) {
          std::swap(hi, t.hi[j]);
          std::swap(box, t.box[j]);
        }
      }
      s.top[k + 1] = t;
    }
    s.intervals = std::move(intervals);
  };
  std::vector<Interval> mirrored;
  mirrored.reserve(found.size());
  for (const Interval& i : found) mirrored.push_back({-i.hi, -i.lo, i.box});
  prepare(line.ahead, std::move(found));
  prepare(line.behind, std::move(mirrored));
}

bool SceneRouter::present(std::uint32_t key) const {
  const Owners& o = owners_[key];
  if (o.more || !is_end(o.first) || (o.second != kNone && !is_end(o.second))) return true;
  return std::find(fixed_nodes_.begin(), fixed_nodes_.end(), key) != fixed_nodes_.end();
}

NodeKey SceneRouter::key_of_node(std::uint32_t node) const {
  return node < keys_.size() ? keys_[node] : extra_[node - keys_.size()].key;
}

// The node of a search point of the current route: a border key that is a
// point of this route, else an extra node (one per key).
std::uint32_t SceneRouter::node_at(NodeKey key, bool candidate) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it != keys_.end() && *it == key) {
    const auto k = static_cast<std::uint32_t>(it - keys_.begin());
    if (candidate || present(k)) return k;
  }
  for (std::size_t j = 0; j < extra_.size(); ++j)
    if (extra_[j].key == key) return static_cast<std::uint32_t>(keys_.size() + j);
  const std::uint32_t row = line_at(true, key.ky);
  const std::uint32_t column = line_at(false, key.kx);
  extra_.push_back({key, candidate, row, column});
  return static_cast<std::uint32_t>(keys_.size() + extra_.size() - 1);
}

bool SceneRouter::link_clear(NodeKey pk, NodeKey qk) const {
  const Point p = lattice::point_of(pk), q = lattice::point_of(qk);
  const Aabb around{std::min(p.first, q.first) - 1, std::min(p.second, q.second) - 1, std::max(p.first, q.first) + 1,
                    std::max(p.second, q.second) + 1};
  return !hash_.any_in_cells(around, [&](std::size_t i) {
    return !is_end(static_cast<std::uint32_t>(i)) && segment_hits_aabb(boxes_[i], p.first, p.second, q.first, q.second);
  });
}

// The ports and stub ends become nodes; then the port links are tried as in
// the router: each port to its stub end, then the elbows between the stub
// ends (or their straight link when they share a coordinate).
void SceneRouter::set_up_route(const std::array<Point, 4>& fixed) {
  fixed_nodes_.clear();
  extra_.clear();
  port_links_.clear();
  std::array<NodeKey, 4> keys;
  for (std::size_t i = 0; i < 4; ++i) keys[i] = lattice::key_of(fixed[i]);
  for (NodeKey k : keys) fixed_nodes_.push_back(node_at(k, true));
  const auto node_of = [&](NodeKey k) {
    for (std::size_t i = 0; i < 4; ++i)
      if (keys[i] == k) return fixed_nodes_[i];
    return node_at(k, false);
  };
  const NodeKey from = keys[0], s = keys[1], e = keys[2], to = keys[3];
  const std::vector<std::pair<NodeKey, NodeKey>> tried = lattice::stub_links(from, s, e, to);
  for (const auto& [p, q] : tried) {
    if (!lattice::aligned(p, q) || !link_clear(p, q)) continue;
    port_links_.emplace_back(node_of(p), node_of(q));
  }
}

double SceneRouter::highest_other(const TopThree& top) const {
  for (int j = 0; j < 3; ++j) {
    if (top.box[j] == kNone) return -kInfinity;
    if (!is_end(top.box[j])) return top.hi[j];
  }
  return -kInfinity;
}

bool SceneRouter::blocked_exactly(const Line& line, double a, double c, std::span<const Interval> candidates,
                                  double hi_floor, int direction) const {
  const double v = static_cast<double>(line.across) / 2;
  // The router tests a link from its lower end to its upper end.
  const double lo = direction > 0 ? a : c;
  const double hi = direction > 0 ? c : a;
  for (const Interval& i : candidates) {
    if (i.hi <= hi_floor || is_end(i.box)) continue;
    const Aabb& b = boxes_[i.box];
    if (line.horizontal ? segment_hits_aabb(b, lo, v, hi, v) : segment_hits_aabb(b, v, lo, v, hi)) return true;
  }
  return false;
}

// The nodes visible from the point at `from` along the line, walking in
// `direction` (+1 towards larger coordinates), nearest first.
//
// A box blocks a link from a to c (length L, measured in the walking
// direction) exactly when it starts before a + 0.9999 L and ends after
// a + 0.0001 L (the segment test's tolerance at both ends). Per prefix of
// the boxes ordered by start the three largest ends are kept, so the
// largest end of the boxes other than the two route ends is at hand: with
// a margin far above the rounding error, that settles almost every link,
// and the few within the margin get the exact segment test. A blocking box
// blocks the longer links too as long as it ends beyond their leave point,
// so the walk jumps past them.
void SceneRouter::walk(std::uint32_t line_index, double from, int direction, std::vector<Neighbour>& found) {
  Line& line = lines_[line_index];
  if (!line.swept) sweep(line);
  const Sweep& s = direction > 0 ? line.ahead : line.behind;
  const auto along = [&](NodeKey k) { return static_cast<double>(line.horizontal ? k.kx : k.ky) / 2; };

  // The route's own points on this line, in walking order.
  Neighbour own[4];
  std::size_t own_count = 0;
  double reach = std::max(line.reach, std::abs(from));
  for (std::size_t j = 0; j < extra_.size(); ++j) {
    const ExtraNode& x = extra_[j];
    if (!x.candidate || (line.horizontal ? x.row : x.column) != line_index) continue;
    const double u = along(x.key);
    reach = std::max(reach, std::abs(u));
    if (direction * u > direction * from) own[own_count++] = {u, static_cast<std::uint32_t>(keys_.size() + j)};
  }
  // At most four: an insertion sort.
  for (std::size_t i = 1; i < own_count; ++i)
    for (std::size_t j = i; j > 0 && direction * own[j].along < direction * own[j - 1].along; --j)
      std::swap(own[j], own[j - 1]);

  const std::vector<std::uint32_t>& members = line.members;
  // Members beyond `from` in the walking direction: [next, end) ahead, or
  // down from next - 1 behind.
  auto split = std::partition_point(members.begin(), members.end(),
                                    [&](std::uint32_t k) { return along(keys_[k]) <= from; });
  std::ptrdiff_t member = direction > 0 ? split - members.begin() : (split - members.begin()) - 1;
  if (direction < 0) {
    // Skip a member at `from` itself.
    while (member >= 0 && along(keys_[members[static_cast<std::size_t>(member)]]) >= from) --member;
  }
  const auto members_left = [&] { return member >= 0 && member < static_cast<std::ptrdiff_t>(members.size()); };

  std::size_t next_own = 0;
  const double w_from = direction * from;
  double w_far = w_from;
  if (!members.empty()) w_far = std::max(w_far, direction * along(keys_[direction > 0 ? members.back() : members.front()]));
  if (own_count > 0) w_far = std::max(w_far, direction * own[own_count - 1].along);
  const double margin = 1e-9 * (1 + reach);
  // Moves past the members and own points nearer than `w` (in walking
  // coordinates).
  const auto skip_to = [&](double w) {
    if (direction > 0) {
      auto it = std::partition_point(members.begin() + member, members.end(),
                                     [&](std::uint32_t k) { return along(keys_[k]) < w; });
      member = it - members.begin();
    } else {
      auto it = std::partition_point(members.begin(), members.begin() + member + 1,
                                     [&](std::uint32_t k) { return along(keys_[k]) <= -w; });
      member = (it - members.begin()) - 1;
    }
    while (next_own < own_count && direction * own[next_own].along < w) ++next_own;
  };
  const auto starting_before = [&](double w) {
    return static_cast<std::size_t>(
        std::partition_point(s.intervals.begin(), s.intervals.end(), [w](const Interval& i) { return i.lo < w; }) -
        s.intervals.begin());
  };

  while (members_left() || next_own < own_count) {
    Neighbour c;
    if (members_left()) {
      const std::uint32_t k = members[static_cast<std::size_t>(member)];
      const double u = along(keys_[k]);
      if (next_own < own_count && direction * own[next_own].along < direction * u) {
        c = own[next_own++];
      } else {
        member += direction;
        if (!present(k)) continue;
        c = {u, k};
      }
    } else {
      c = own[next_own++];
    }
    const double length = direction * c.along - w_from;
    const double enter = w_from + 0.9999 * length;  // a box must start before this ...
    const double leave = w_from + 1e-4 * length;    // ... and end after this to block
    const double certain_hi = highest_other(s.top[starting_before(enter - margin)]);
    if (certain_hi > leave + margin) {
      // That box blocks every longer link too while it ends beyond the
      // link's leave point: skip those links (the factor just below 10,000
      // keeps the bound on the safe side of rounding).
      const double blocked_up_to = w_from + (certain_hi - w_from - 2 * margin) * 9999.0;
      if (blocked_up_to >= w_far) return;
      skip_to(blocked_up_to);
      continue;
    }
    const std::size_t candidates = starting_before(enter + margin);
    if (highest_other(s.top[candidates]) > leave - margin &&
        blocked_exactly(line, from, c.along, std::span(s.intervals).first(candidates), leave - margin, direction))
      continue;
    found.push_back(c);
  }
}

// The links of a node in the order the router's graph holds them: the
// visible points in ascending (kx, ky) order, then the port links in the
// order they were tried.
void SceneRouter::links_of(std::uint32_t node) {
  links_.clear();
  const NodeKey key = key_of_node(node);
  const bool border = node < keys_.size();
  if (border || extra_[node - keys_.size()].candidate) {
    const std::uint32_t row = border ? key_row_[node] : extra_[node - keys_.size()].row;
    const std::uint32_t column = border ? key_column_[node] : extra_[node - keys_.size()].column;
    const double x = static_cast<double>(key.kx) / 2;
    const double y = static_cast<double>(key.ky) / 2;
    const auto take = [&](bool reversed) {
      if (reversed) std::reverse(scratch_.begin(), scratch_.end());
      for (const Neighbour& n : scratch_) links_.push_back(n.node);
      scratch_.clear();
    };
    scratch_.clear();
    walk(row, x, -1, scratch_);
    take(true);
    walk(column, y, -1, scratch_);
    take(true);
    walk(column, y, +1, scratch_);
    take(false);
    walk(row, x, +1, scratch_);
    take(false);
  }
  for (const auto& [u, v] : port_links_) {
    if (u == node) links_.push_back(v);
    if (v == node) links_.push_back(u);
  }
}

// Dijkstra from `start` to `target`, in the router's order; true when the
// target was reached (its predecessors then give the path).
bool SceneRouter::search(std::uint32_t start, std::uint32_t target) {
  for (std::uint32_t n : touched_) {
    distance_[n] = kInfinity;
    predecessor_[n] = kNone;
    visited_[n] = false;
  }
  touched_.clear();
  queue_.clear();
  distance_[start] = 0;
  touched_.push_back(start);
  queue_.push({0, start});
  while (!queue_.empty()) {
    const auto [cost, node] = queue_.pop();
    if (visited_[node]) continue;
    visited_[node] = true;
    if (node == target) return true;
    links_of(node);
    const NodeKey here = key_of_node(node);
    for (std::uint32_t next : links_) {
      const double next_cost = cost + lattice::link_length(here, key_of_node(next));
      if (next_cost < distance_[next]) {
        if (distance_[next] == kInfinity) touched_.push_back(next);
        distance_[next] = next_cost;
        predecessor_[next] = node;
        queue_.push({next_cost, next});
      }
    }
  }
  return false;
}

std::vector<Point> SceneRouter::route(const Port& from, const Port& to, std::size_t own_a, std::size_t own_b,
                                      double stub) {
  own_a_ = own_a < boxes_.size() ? static_cast<std::uint32_t>(own_a) : kNone;
  own_b_ = own_b < boxes_.size() ? static_cast<std::uint32_t>(own_b) : kNone;
  const std::array<Point, 4> fixed = stub_points(from, to, stub);
  set_up_route(fixed);
  const std::uint32_t start = fixed_nodes_[0];
  const std::uint32_t target = fixed_nodes_[3];
  if (search(start, target)) {
    std::vector<Point> path;
    for (std::uint32_t n = target; n != kNone; n = predecessor_[n]) path.push_back(lattice::point_of(key_of_node(n)));
    std::reverse(path.begin(), path.end());
    return finish_route(path);
  }
  double top = std::min(fixed[1].second, fixed[2].second);
  for (std::uint32_t i = 0; i < boxes_.size(); ++i)
    if (!is_end(i)) top = std::min(top, boxes_[i].min_y);
  return finish_route(over_the_top(fixed, top));
}

}  // namespace borvane::scene
