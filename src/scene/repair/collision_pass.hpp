#pragma once
// The collision repair pass. After routing and the first label placement a
// route may still start inside its own box, run through a box it does not
// belong to, cross another route or cover another edge's label. The pass
// rewrites the points of every edge in four passes (escape and box repair,
// label repair, crossing hops, a final escape and box repair) and reports
// where a route had to pass a sibling of one of its end boxes, so that the
// nested layout can widen that gap in its next iteration.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geom/aabb.hpp"
#include "scene/records.hpp"
#include "scene/tree.hpp"

namespace borvane::scene::collision_pass {

// The gap this pass asks for between a route's end box and a sibling the
// route had to pass.
inline constexpr double kClearanceGap = 96;

// A request to widen the gap between two boxes of the same parent.
struct ClearancePush {
  std::string container;  // the parent box in which the gap lies
  std::string left;       // the box of the pair with the smaller x
  std::string right;      // the other box
  double gap = 0;         // the wanted gap
  bool operator==(const ClearancePush&) const = default;
};

// Where an obstacle comes from. Informative only: every obstacle is avoided
// alike.
inline constexpr std::string_view kLeafTag = "leaf";          // a foreign box, grown by 2
inline constexpr std::string_view kInteriorTag = "interior";  // an end box of the edge, shrunk to its interior
inline constexpr std::string_view kLabelTag = "label";        // another edge's label box, grown by 10

struct Obstacle {
  Aabb box;
  std::string_view tag;  // one of the tags above
  bool operator==(const Obstacle&) const = default;
};

// How fix_edge_box_collisions finds the obstacles a segment hits: by
// scanning each edge's obstacle list, or through one grid over all nodes and
// labels built once per call. Both give the same routes and requests.
enum class Lookup { Scan, Grid };

// Which end box of an edge contains the other one. A route between a box and
// its own descendant has to run inside the ancestor end, so that end's
// interior is no obstacle for it.
struct EndNesting {
  bool source_holds_target = false;
  bool target_holds_source = false;
};
EndNesting end_nesting(std::string_view from, std::string_view to, const ParentMap& parent_of);

// The box a route must not enter at its own end: 4 in from every side, but
// at least 1 wide and 1 high.
Aabb interior_of(const SceneNode& node);

// Sum of |dx| + |dy| over the segments; 0 for fewer than two points.
double path_length(std::span<const Point> points);

// The point of the node's border nearest to p (|dx| + |dy|); ties go to the
// nearer vertical side, then the top, then the bottom.
Point nearest_border_point(const SceneNode& node, Point p);

// Moves a first (last) point inside the source (target) interior onto that
// box's border, drops middle points inside either interior, removes
// near-duplicates, and replaces the whole route by a detour below both boxes
// when it still cuts through an end interior or has fewer than two points.
// The interior of an end that contains the other end is left out of the
// dropping and the cut test.
void escape_endpoint_interiors(std::vector<Point>& points, const SceneNode& source, const SceneNode& target,
                               EndNesting nesting = {});

// The obstacles of one edge: every non-group node (its interior when it is
// an end of the edge, else its box grown by 2), then, with labels, the label
// box grown by 10 of every other edge with a non-blank label, in edge order.
// The interior of an end that contains the other end is left out.
std::vector<Obstacle> obstacles_for_edge(const SceneEdge& edge, std::size_t index, std::span<const SceneNode> nodes,
                                         std::span<const SceneEdge> edges, bool with_labels, EndNesting nesting = {});

// Replaces, at most `limit` times, the first segment that hits an obstacle
// by a detour around the first obstacle it hits, while each detour lowers
// the number of hits and keeps the route within 3 times its first length
// and 10 points longer than before. Near-duplicates are always removed.
std::vector<Point> repair_edge(std::span<const Point> points, std::span<const Obstacle> obstacles, int limit);

// Leads horizontal segments around the nearer end of vertical segments of
// unrelated routes they cross, at most 32 times per call; a hop that makes a
// route more than 2.5 times longer or crosses the other route elsewhere is
// not applied.
void hop_crossings(std::span<SceneEdge> edges);

// The whole pass over a scene. Changes only the points of the edges and
// returns the clearance requests gathered from the routes as routing left
// them, one per (container, left, right) with the largest gap, in key order.
std::vector<ClearancePush> fix_edge_box_collisions(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                                   const ParentMap& parent_of, Lookup lookup = Lookup::Grid);

}  // namespace borvane::scene::collision_pass
