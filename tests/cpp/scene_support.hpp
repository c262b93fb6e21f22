#pragma once
// A scene box for the layout tests: id (also its name), kind, position and
// size, optional parent (depth 1 with a parent, 0 without) and group flag.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "scene/geom/aabb.hpp"
#include "scene/geom/collision.hpp"
#include "scene/records.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::test_support {

inline SceneNode scene_box(std::string id, ElementKind kind, double x, double y, double w, double h,
                           std::optional<std::string> parent = std::nullopt, bool group = false) {
  SceneNode n;
  n.id = std::move(id);
  n.kind = kind;
  n.name = n.id;
  n.x = x;
  n.y = y;
  n.w = w;
  n.h = h;
  n.parent_id = std::move(parent);
  n.depth = n.parent_id ? 1 : 0;
  n.group = group;
  return n;
}

// Pairs of segments of different edges drawn on top of each other: on one
// track (less than 1 apart) and overlapping by more than 1 along it.
inline std::size_t coincident_runs(std::span<const SceneEdge> edges) {
  struct Run {
    bool horizontal;
    double track, lo, hi;
    std::size_t edge;
  };
  std::vector<Run> runs;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto& pts = edges[e].points;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const auto [x1, y1] = pts[i];
      const auto [x2, y2] = pts[i + 1];
      if (std::abs(y1 - y2) < 0.05 && std::abs(x1 - x2) >= 0.05)
        runs.push_back({true, y1, std::min(x1, x2), std::max(x1, x2), e});
      if (std::abs(x1 - x2) < 0.05 && std::abs(y1 - y2) >= 0.05)
        runs.push_back({false, x1, std::min(y1, y2), std::max(y1, y2), e});
    }
  }
  std::size_t shared = 0;
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      const Run &a = runs[i], &b = runs[j];
      if (a.edge != b.edge && a.horizontal == b.horizontal && std::abs(a.track - b.track) < 1 &&
          std::min(a.hi, b.hi) - std::max(a.lo, b.lo) > 1)
        ++shared;
    }
  return shared;
}

// What a reader of a nested drawing must never meet, counted: routes
// through boxes that are neither an end of the edge nor an ancestor of one
// (boxes shrunk by 0.5, so running along a border does not count), labels
// over cards, frame headers (the top 48), ports or other labels (a label
// may lie on its own ends' frames), route ends off their boxes' borders,
// and anything outside the declared drawing.
struct DrawingFaults {
  std::size_t foreign_crossings = 0;
  std::size_t label_overlaps = 0;
  std::size_t ends_off_border = 0;
  std::size_t outside = 0;
};

inline DrawingFaults drawing_faults(const SceneGraph& g) {
  DrawingFaults f;
  std::unordered_map<std::string_view, const SceneNode*> by_id;
  for (const SceneNode& n : g.nodes) by_id.emplace(n.id, &n);
  const auto family = [&](const SceneEdge& e) {
    std::unordered_set<std::string_view> ids;
    for (std::string_view end : {std::string_view(e.from), std::string_view(e.to)})
      for (auto it = by_id.find(end); it != by_id.end() && ids.insert(it->first).second;
           it = it->second->parent_id ? by_id.find(*it->second->parent_id) : by_id.end()) {
      }
    return ids;
  };
  const auto box = [](const SceneNode& n) { return Aabb::from_rect(n.x, n.y, n.w, n.h); };
  const auto inside = [&](double x, double y) { return x >= -0.5 && y >= -0.5 && x <= g.width + 0.5 && y <= g.height + 0.5; };
  std::vector<Aabb> labels;
  for (const SceneEdge& e : g.edges) {
    const auto own = family(e);
    for (const SceneNode& n : g.nodes) {
      if (own.contains(n.id)) continue;
      const Aabb shrunk = box(n).expanded(-0.5);
      for (std::size_t i = 0; i + 1 < e.points.size(); ++i)
        if (segment_hits_aabb(shrunk, e.points[i].first, e.points[i].second, e.points[i + 1].first,
                              e.points[i + 1].second)) {
          ++f.foreign_crossings;
          break;
        }
    }
    for (const Point& p : e.points) f.outside += !inside(p.first, p.second);
    if (e.points.size() >= 2) {
      for (auto [end, at] : {std::pair{e.from, e.points.front()}, std::pair{e.to, e.points.back()}}) {
        const Aabb b = box(*by_id.at(end));
        const bool on_x = (std::abs(at.first - b.min_x) <= 1 || std::abs(at.first - b.max_x) <= 1) &&
                          at.second >= b.min_y - 1 && at.second <= b.max_y + 1;
        const bool on_y = (std::abs(at.second - b.min_y) <= 1 || std::abs(at.second - b.max_y) <= 1) &&
                          at.first >= b.min_x - 1 && at.first <= b.max_x + 1;
        f.ends_off_border += !(on_x || on_y);
      }
    }
    if (e.points.size() < 2 || e.label.find_first_not_of(" \t\n") == std::string::npos) continue;
    const Aabb label = text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label);
    f.outside += !inside(label.min_x, label.min_y) || !inside(label.max_x, label.max_y);
    for (const Aabb& other : labels) f.label_overlaps += strictly_overlaps(label, other);
    labels.push_back(label);
    for (const SceneNode& n : g.nodes) {
      if (n.group) {
        if (own.contains(n.id)) continue;
        f.label_overlaps += strictly_overlaps(label, Aabb::from_rect(n.x, n.y, n.w, std::min(n.h, 48.0)));
      } else {
        f.label_overlaps += strictly_overlaps(label, box(n));
      }
    }
    for (const ScenePort& p : g.ports)
      f.label_overlaps += label.min_x < p.x && p.x < label.max_x && label.min_y < p.y && p.y < label.max_y;
  }
  for (const SceneNode& n : g.nodes) f.outside += !inside(n.x, n.y) || !inside(n.x + n.w, n.y + n.h);
  return f;
}

}  // namespace borvane::scene::test_support
