/*
 * Routes are coloured greedily in edge order. segments_of splits every route into segments, each
 * marked horizontal or vertical and grown by kBundleGap, and a spatial hash over the grown boxes
 * finds neighbours. For each edge, the colours of earlier edges whose same-direction segments
 * strictly overlap one of its own are counted. The edge takes the least counted colour. Segments
 * are stored edge by edge, so the cursor k walks them alongside the edge loop.
 */
#include "viewer/route_colours.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "scene/geom/collision.hpp"
#include "viewer/draw_style.hpp"

namespace borvane::viewer {

namespace {

// Routes closer than this along a parallel stretch read as one bundle.
constexpr double kBundleGap = 14;

struct Segment {
  std::uint32_t edge;
  bool horizontal;
  Aabb box;  // the segment grown by the bundle gap
};

std::vector<Segment> segments_of(const std::vector<DrawnEdge>& edges) {
  std::vector<Segment> out;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto& route = edges[e].route;
    for (std::size_t i = 1; i < route.size(); ++i) {
      const auto [x1, y1] = route[i - 1];
      const auto [x2, y2] = route[i];
      const Aabb box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
      // Horizontal when |dy| <= |dx|, so a 45° or zero-length segment counts as horizontal.
      out.push_back({static_cast<std::uint32_t>(e), std::abs(y2 - y1) <= std::abs(x2 - x1), box.expanded(kBundleGap)});
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> route_colours(const std::vector<DrawnEdge>& edges) {
  constexpr std::size_t kColours = style::kRouteColours.size();
  const std::vector<Segment> segments = segments_of(edges);
  std::vector<Aabb> boxes;
  boxes.reserve(segments.size());
  for (const Segment& s : segments) boxes.push_back(s.box);
  const scene::SpatialHash grid = scene::SpatialHash::build(boxes, 128);

  std::vector<std::uint8_t> colour(edges.size(), 0);
  std::size_t k = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    // Counts start afresh for each edge; an earlier edge meeting several of its segments counts
    // once per meeting.
    std::array<std::uint32_t, kColours> taken{};
    for (; k < segments.size() && segments[k].edge == e; ++k) {
      const Segment& s = segments[k];
      grid.any_in_cells(s.box, [&](std::size_t j) {
        const Segment& other = segments[j];
        if (other.edge < e && other.horizontal == s.horizontal && scene::strictly_overlaps(other.box, s.box)) {
          ++taken[colour[other.edge]];
        }
        return false;
      });
    }
    // min_element returns the first minimum: the lowest untaken colour, or colour 0 when nothing
    // is taken. Example: counts {2,0,1,…} give colour 1.
    colour[e] = static_cast<std::uint8_t>(std::min_element(taken.begin(), taken.end()) - taken.begin());
  }
  return colour;
}

}  // namespace borvane::viewer
