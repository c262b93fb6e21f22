#pragma once
// Route patterns: recognises route shapes a reader finds ugly (a route that
// cuts through its own end box, a spur that leaves a box and comes back, a
// small notch in a straight run, a run that doubles back, a detour far
// longer than the distance between the ends, a long way round between two
// neighbours) and replaces them with simpler ones; then spreads overlapping
// parallel runs onto separate tracks, spreads arrow ends that share a box
// side, lifts runs off other edges' labels, and makes every route
// orthogonal.
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/records.hpp"

namespace borvane::scene::patterns {

using NodeMap = std::unordered_map<std::string_view, const SceneNode*>;

// The scene's boxes by id.
inline NodeMap node_map(std::span<const SceneNode> nodes) {
  NodeMap map;
  for (const SceneNode& n : nodes) map[n.id] = &n;
  return map;
}

// The two end boxes of an edge; none when either is not in the scene or both
// are the same box.
struct EndBoxes {
  const SceneNode& source;
  const SceneNode& target;
};
inline std::optional<EndBoxes> end_boxes(const NodeMap& map, const SceneEdge& e) {
  auto f = map.find(e.from), t = map.find(e.to);
  if (f == map.end() || t == map.end() || f->second == t->second) return std::nullopt;
  return EndBoxes{*f->second, *t->second};
}

// Rewrites the routes of the edges in place; true when any route changed.
bool apply_patterns(std::span<SceneEdge> edges, std::span<const SceneNode> nodes);

// Whether a segment of the route runs through the interior of S or of T (4
// inside their borders). The interior of an end box that contains the other
// end does not count: a route between a box and its own descendant has to
// run inside it.
bool path_stabs_endpoints(std::span<const Point> points, const SceneNode& s, const SceneNode& t,
                          bool s_contains_t = false, bool t_contains_s = false);

// The fallback route: down out of S, across at a level below it, into T.
std::vector<Point> south_then_across(const SceneNode& s, const SceneNode& t);

// The route without its small notches, when that is shorter by more than 1
// and stabs neither end box; otherwise nothing.
std::optional<std::vector<Point>> fix_channel_notch(std::span<const Point> points, const SceneNode& s,
                                                    const SceneNode& t, bool s_contains_t = false,
                                                    bool t_contains_s = false);

// ---- the steps that look at several edges at once ----

// A horizontal segment of one route: segment `segment` of edge `edge`, at
// `y`, from `lo` to `hi`.
struct Run {
  std::size_t edge;
  std::size_t segment;
  double y;
  double lo;
  double hi;
};

// The horizontal segments longer than `min_length` of all routes, ordered by
// y (route order among equal ones).
std::vector<Run> horizontal_runs(std::span<const SceneEdge> edges, double min_length);

// Horizontal runs of different edges that overlap on (nearly) the same line
// are moved onto tracks 14 apart. A run that ends a route moves only along
// an east or west side of its box (clamped to the side), never off a north
// or south side.
// With a box index, a run does not move where its route would cross a box it
// did not cross before.
class BoxIndex;
void assign_corridor_tracks(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes = nullptr);

// The ends of edges that meet the same side of the same box are spread
// evenly along that side; true when a route changed. With a box index, an
// end stays where its slot would carry the route into a box it did not
// cross before.
bool spread_arrow_fans(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes = nullptr);

// The box of an edge's label grown by 8, or none for a blank label.
std::optional<Aabb> label_chip(const SceneEdge& edge);

// Moves a horizontal run that crosses another edge's label chip 16 up or
// down, when that clears the chip and costs at most 17 in length. Each
// route meets the chips in edge order.
void lift_runs_off_labels(std::span<SceneEdge> edges, const NodeMap& nodes, const BoxIndex* boxes = nullptr);

// One step of the above: moves the first horizontal run of `edge` that
// crosses `chip`; true when the route changed.
bool lift_off_chip(SceneEdge& edge, const Aabb& chip, const NodeMap& nodes, const BoxIndex* boxes);

// Which side of a box a route end lies on ('W', 'E', 'N', 'S', within 3), or
// 0 for none.
char side_of(const SceneNode& box, Point p);

// The points without near-duplicates (closer than 0.5 on both axes to the
// point kept before).
std::vector<Point> without_near_duplicates(std::span<const Point> points);

double route_length(std::span<const Point> points);

}  // namespace borvane::scene::patterns
