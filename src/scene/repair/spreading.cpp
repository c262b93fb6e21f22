// The route pattern steps that look at several edges at once: corridor
// tracks, arrow fans and label chips, and the small route helpers the
// pattern rules share.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <tuple>

#include "domain/text.hpp"
#include "scene/geom/collision.hpp"
#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::patterns {

namespace {

constexpr double kNear = 0.5;
constexpr double kMinRun = 8;
constexpr double kCorridorReach = 10;
constexpr double kTrack = 14;
constexpr double kSideTolerance = 3;
constexpr double kFanInset = 16;
constexpr double kMinFanSpan = 8;
constexpr double kChipGrow = 8;
constexpr double kChipMove = 16;
constexpr double kChipCost = 17;
// The cell size of the index over the label chips.
constexpr double kChipCell = 128;

const SceneNode* find(const NodeMap& nodes, std::string_view id) {
  auto it = nodes.find(id);
  return it == nodes.end() ? nullptr : it->second;
}

bool overlap(const Run& a, const Run& b) { return a.hi - 1 > b.lo && a.lo < b.hi - 1; }

// Where the run of `segment` may move to when it would go to `wanted`: a
// run that starts or ends its route drags that end along its box side, which
// is fine on an east or west side (clamped to the side) and not at all on a
// north or south side.
std::optional<double> allowed_run_y(const SceneEdge& e, std::size_t segment, double wanted, const NodeMap& nodes) {
  double y = wanted;
  auto keep_on_side = [&](const std::string& node_id, Point end) -> bool {
    const SceneNode* box = find(nodes, node_id);
    if (!box) return true;
    char side = side_of(*box, end);
    if (side == 'N' || side == 'S') return false;
    if (side == 'E' || side == 'W') y = std::clamp(y, box->y, box->y + box->h);
    return true;
  };
  if (segment == 0 && !keep_on_side(e.from, e.points.front())) return std::nullopt;
  if (segment + 2 == e.points.size() && !keep_on_side(e.to, e.points.back())) return std::nullopt;
  return y;
}

void move_run_points(std::vector<Point>& points, std::size_t segment, double y) {
  points[segment].second = y;
  if (segment + 1 < points.size()) points[segment + 1].second = y;
}

// Spreads one cluster of mutually overlapping runs around its smallest y.
void spread_cluster(std::span<SceneEdge> edges, std::vector<Run> cluster, const NodeMap& nodes,
                    const BoxIndex* boxes) {
  double y0 = cluster.front().y;
  for (const Run& r : cluster) y0 = std::min(y0, r.y);
  std::stable_sort(cluster.begin(), cluster.end(), [](const Run& a, const Run& b) { return a.edge < b.edge; });
  const double n = static_cast<double>(cluster.size());
  for (std::size_t k = 0; k < cluster.size(); ++k) {
    double track = y0 + kTrack * static_cast<double>(k) - kTrack * (n - 1) / 2;
    SceneEdge& e = edges[cluster[k].edge];
    auto y = allowed_run_y(e, cluster[k].segment, track, nodes);
    if (!y) continue;
    std::vector<Point> moved = e.points;
    move_run_points(moved, cluster[k].segment, *y);
    if (!newly_foreign(e, moved, nodes, boxes)) e.points = std::move(moved);
  }
}

// The groups of runs connected by overlaps, each in corridor order.
std::vector<std::vector<Run>> overlap_clusters(const std::vector<Run>& corridor) {
  std::vector<std::size_t> group(corridor.size());
  std::iota(group.begin(), group.end(), std::size_t{0});
  std::function<std::size_t(std::size_t)> root = [&](std::size_t i) {
    return group[i] == i ? i : group[i] = root(group[i]);
  };
  for (std::size_t a = 0; a < corridor.size(); ++a)
    for (std::size_t b = a + 1; b < corridor.size(); ++b)
      if (overlap(corridor[a], corridor[b])) group[root(b)] = root(a);
  std::map<std::size_t, std::vector<Run>> by_root;
  for (std::size_t i = 0; i < corridor.size(); ++i) by_root[root(i)].push_back(corridor[i]);
  std::vector<std::vector<Run>> clusters;
  for (auto& [first, runs] : by_root)
    if (runs.size() >= 2) clusters.push_back(std::move(runs));
  return clusters;
}

}  // namespace


std::vector<Run> horizontal_runs(std::span<const SceneEdge> edges, double min_length) {
  std::vector<Run> runs;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto& pts = edges[e].points;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      double dx = std::abs(pts[i + 1].first - pts[i].first), dy = std::abs(pts[i + 1].second - pts[i].second);
      if (dy < kNear && dx > min_length)
        runs.push_back({e, i, pts[i].second, std::min(pts[i].first, pts[i + 1].first),
                        std::max(pts[i].first, pts[i + 1].first)});
    }
  }
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.y < b.y; });
  return runs;
}

std::vector<Point> without_near_duplicates(std::span<const Point> points) {
  std::vector<Point> out;
  for (const Point& p : points)
    if (out.empty() || std::abs(p.first - out.back().first) >= kNear || std::abs(p.second - out.back().second) >= kNear)
      out.push_back(p);
  return out;
}

double route_length(std::span<const Point> points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::abs(points[i].first - points[i - 1].first) + std::abs(points[i].second - points[i - 1].second);
  return length;
}

char side_of(const SceneNode& box, Point p) {
  const double px = p.first, py = p.second, t = kSideTolerance;
  const bool within_y = box.y - t <= py && py <= box.y + box.h + t;
  const bool within_x = box.x - t <= px && px <= box.x + box.w + t;
  if (within_y) {
    if (std::abs(px - box.x) <= t) return 'W';
    if (std::abs(px - (box.x + box.w)) <= t) return 'E';
    if (!within_x) return 0;
  } else if (!within_x) {
    return 0;
  }
  if (std::abs(py - box.y) <= t) return 'N';
  if (std::abs(py - (box.y + box.h)) <= t) return 'S';
  return 0;
}

void assign_corridor_tracks(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes) {
  std::vector<Run> runs = horizontal_runs(edges, kMinRun);
  if (runs.size() < 2) return;
  for (std::size_t start = 0; start < runs.size();) {
    std::size_t end = start + 1;
    while (end < runs.size() && runs[end].y - runs[start].y < kCorridorReach) ++end;
    std::vector<Run> corridor(runs.begin() + static_cast<std::ptrdiff_t>(start),
                              runs.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::vector<Run>& cluster : overlap_clusters(corridor)) spread_cluster(edges, std::move(cluster), nodes, boxes);
    start = end;
  }
  for (SceneEdge& e : edges) e.points = without_near_duplicates(e.points);
}

namespace {

// The route with its end at the target (or source) moved along its side to
// `q`. The point next to the end follows when the last run meets the side
// square; when that neighbour is the route's other end it stays on its own
// box, and a jog halfway joins the two.
std::vector<Point> fanned_end(std::vector<Point> pts, bool at_target, bool along_y, double q) {
  const std::size_t ei = at_target ? pts.size() - 1 : 0;
  const std::size_t pi = at_target ? pts.size() - 2 : 1;
  const Point e = pts[ei], p = pts[pi];
  const bool keeps_p = along_y ? (std::abs(p.first - e.first) < 1 && std::abs(p.second - e.second) >= 1)
                               : (std::abs(p.second - e.second) < 1 && std::abs(p.first - e.first) >= 1);
  const Point moved_e = along_y ? Point{e.first, q} : Point{q, e.second};
  if (keeps_p || pts.size() > 2) {
    pts[ei] = moved_e;
    if (!keeps_p) (along_y ? pts[pi].second : pts[pi].first) = q;
  } else {
    std::vector<Point> jog;
    if (along_y) {
      double mx = (p.first + e.first) / 2;
      jog = {p, {mx, p.second}, {mx, q}, moved_e};
    } else {
      double my = (p.second + e.second) / 2;
      jog = {p, {p.first, my}, {q, my}, moved_e};
    }
    if (!at_target) std::reverse(jog.begin(), jog.end());
    pts = std::move(jog);
  }
  return without_near_duplicates(pts);
}

}  // namespace

bool spread_arrow_fans(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes) {
  // Keys sorted by (node id, side, end), so the drawing does not depend on
  // the order of a hash map.
  std::map<std::tuple<std::string_view, char, bool>, std::vector<std::size_t>> fans;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const SceneEdge& e = edges[i];
    if (e.points.size() < 2) continue;
    if (const SceneNode* to = find(nodes, e.to))
      if (char side = side_of(*to, e.points.back())) fans[{e.to, side, true}].push_back(i);
    if (const SceneNode* from = find(nodes, e.from))
      if (char side = side_of(*from, e.points.front())) fans[{e.from, side, false}].push_back(i);
  }
  bool changed = false;
  for (auto& [key, list] : fans) {
    if (list.size() < 2) continue;
    const auto& [node_id, side, at_target] = key;
    const SceneNode* box = find(nodes, node_id);
    if (!box) continue;
    const bool along_y = side == 'E' || side == 'W';
    const double lo = (along_y ? box->y : box->x) + kFanInset;
    const double span = (along_y ? box->h : box->w) - 2 * kFanInset;
    if (span < kMinFanSpan) continue;
    auto end_of = [&](std::size_t i) -> Point& {
      auto& pts = edges[i].points;
      return at_target ? pts.back() : pts.front();
    };
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      return along_y ? end_of(a).second < end_of(b).second : end_of(a).first < end_of(b).first;
    });
    const double n = static_cast<double>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
      SceneEdge& edge = edges[list[k]];
      const double q = lo + span * static_cast<double>(k + 1) / (n + 1);
      std::vector<Point> moved = fanned_end(edge.points, at_target, along_y, q);
      // A fan slot that would carry the route into a box it does not belong
      // to is given up: the end keeps its place.
      if (moved == edge.points || newly_foreign(edge, moved, nodes, boxes)) continue;
      edge.points = std::move(moved);
      changed = true;
    }
  }
  return changed;
}

std::optional<Aabb> label_chip(const SceneEdge& edge) {
  if (domain::is_blank(edge.label)) return std::nullopt;
  return text_aabb(edge.label_x, edge.label_y, kEdgeLabelFont, edge.label).expanded(kChipGrow);
}

namespace {

// The chips that may meet a horizontal run of the route (only those runs are
// lifted), ascending and each once.
std::vector<std::size_t> chips_near_runs(const SpatialHash& index, std::span<const Point> pts) {
  std::vector<std::size_t> near;
  for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
    if (std::abs(pts[s + 1].second - pts[s].second) > kNear) continue;
    const Aabb run{std::min(pts[s].first, pts[s + 1].first), std::min(pts[s].second, pts[s + 1].second),
                   std::max(pts[s].first, pts[s + 1].first), std::max(pts[s].second, pts[s + 1].second)};
    const std::vector<std::size_t> found = index.query_aabb(run);
    near.insert(near.end(), found.begin(), found.end());
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

}  // namespace

bool lift_off_chip(SceneEdge& edge, const Aabb& chip, const NodeMap& nodes, const BoxIndex* boxes) {
  auto& pts = edge.points;
  std::optional<std::size_t> hit;
  for (std::size_t s = 0; s + 1 < pts.size() && !hit; ++s)
    if (std::abs(pts[s + 1].second - pts[s].second) <= kNear &&
        segment_hits_aabb(chip, pts[s].first, pts[s].second, pts[s + 1].first, pts[s + 1].second))
      hit = s;
  if (!hit) return false;
  const double y = pts[*hit].second, length = route_length(pts);
  for (double wanted : {y - kChipMove, y + kChipMove}) {
    auto allowed = allowed_run_y(edge, *hit, wanted, nodes);
    if (!allowed) continue;
    std::vector<Point> copy = pts;
    move_run_points(copy, *hit, *allowed);
    if (segment_hits_aabb(chip, copy[*hit].first, copy[*hit].second, copy[*hit + 1].first, copy[*hit + 1].second))
      continue;
    if (route_length(copy) > length + kChipCost) continue;
    if (newly_foreign(edge, copy, nodes, boxes)) continue;
    pts = without_near_duplicates(copy);
    return true;
  }
  return false;
}

void lift_runs_off_labels(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes) {
  // The chips, indexed: a route looks only at the chips near its horizontal
  // runs, in edge order as before.
  std::vector<Aabb> chips;
  std::vector<std::size_t> owner;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (auto chip = label_chip(edges[i])) {
      chips.push_back(*chip);
      owner.push_back(i);
    }
  const SpatialHash index = SpatialHash::build(chips, kChipCell);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    SceneEdge& edge = edges[i];
    if (edge.points.size() < 2) continue;
    std::vector<std::size_t> near = chips_near_runs(index, edge.points);
    for (std::size_t k = 0; k < near.size(); ++k) {
      const std::size_t c = near[k];
      if (owner[c] == i || !lift_off_chip(edge, chips[c], nodes, boxes)) continue;
      // The route moved: the chips still to look at are those after this one
      // near its new runs.
      const std::vector<std::size_t> after = chips_near_runs(index, edge.points);
      near.assign(std::upper_bound(after.begin(), after.end(), c), after.end());
      k = static_cast<std::size_t>(-1);
    }
  }
}

}  // namespace borvane::scene::patterns
