#pragma once
// A scene box for the layout tests: id (also its name), kind, position and
// size, optional parent (depth 1 with a parent, 0 without) and group flag.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include "scene/records.hpp"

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

}  // namespace borvane::scene::test_support
