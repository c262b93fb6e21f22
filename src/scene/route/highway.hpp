#pragma once
// Highway routing of the nested view: every relationship between two drawn
// boxes becomes a routed edge. Each is classified by how its boxes nest (one
// inside the other, siblings, or different branches of the box tree) and
// handed to a route builder: the sibling route, the highway path (climb out
// level by level, cross in a channel, descend), or the rail and neighbour
// channel builders of the bus module. Edges sharing a corridor get lanes so
// they run side by side.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/element.hpp"
#include "scene/route/route_types.hpp"
#include "scene/route/shelf_channels.hpp"
#include "scene/tree.hpp"

namespace borvane::scene::highway {

// The common ancestor of two box ids (a box contains itself), or none.
using CommonAncestor = std::function<std::optional<std::string_view>(std::string_view, std::string_view)>;

struct HighwayEdges {
  std::vector<SceneEdge> edges;
  std::vector<ScenePort> ports;
  // Beside a packed top level: the gaps its channels need for a track per
  // route.
  channels::ChannelNeeds channel_needs;
};

// How a drawing at scale is routed (the defaults route as the Parts' small
// drawings are routed).
struct ScaleRouting {
  // The shelves of a packed top level: every route between two top-level
  // boxes crosses through the channels between the shelves.
  const channels::ShelfLayout* packed = nullptr;
  // Every edge between two boxes below a common box, neither holding the
  // other, takes one route on the lanes instead of the level-by-level
  // builders.
  bool lane_paths = false;
};

// The routed edges of the relationships and the ports they use. Never
// fails; a relationship that cannot be routed gets no edge.
HighwayEdges route_all_highway(std::span<const SceneNode> nodes, std::span<const domain::Relationship> relationships,
                               const ParentMap& parent_of, const CommonAncestor& common_ancestor,
                               const ScaleRouting& scale = {});

// [id] when id is the ancestor; else id and its ancestors up to, not
// including, the ancestor (the virtual root: up to the top-level box). None
// when a parent link ends first or after 64 steps.
std::optional<std::vector<std::string_view>> chain_under_lca(std::string_view id, std::string_view ancestor,
                                                             const ParentMap& parent_of);

// The nearest of id and its ancestors that is a container or software
// system box; ids that are not boxes are passed over.
std::optional<std::string_view> enclosing_container_id(std::string_view id, const NodeMap& nodes,
                                                       const ParentMap& parent_of);

// A port of the node's side near target (or its first port), marked taken.
std::optional<Port> take_port(PortLists& ports, std::string_view node_id, PortSide side, TakenPorts& taken,
                              double target);

// Appends the scene port unless one with its id was written before.
void record_port(std::vector<ScenePort>& scene_ports, std::unordered_set<std::string>& written, const Port& port);

// The trimmed text, cut to limit - 3 characters plus "..." when longer.
std::string edge_caption(std::string_view text, std::size_t limit);

// The kind of a relationship and the relation text of its label.
struct Relation {
  EdgeKind kind;
  std::string text;
};
Relation relation_of(const std::optional<std::string>& description);

// ---- the builders of sibling routes and highway paths ----

// Between two boxes of the same parent, routed among the parent's children.
std::optional<RouteResult> route_siblings(std::string_view source, std::string_view target, std::string_view parent,
                                          RouteContext& ctx);

// Between two boxes in different branches: out of the source's boxes, across
// a channel between the two top boxes, into the target's boxes.
// When the straight channel would cross another child of the common
// ancestor, the crossing is routed around those children instead.
std::optional<RouteResult> route_highway_path(std::span<const std::string_view> source_chain,
                                              std::span<const std::string_view> target_chain, RouteContext& ctx);

// The same between two top-level boxes of a packed top level, crossing on
// a planned channel route: one route on the lanes climbs to the planned
// port on the source's top box around the other children of every box it
// leaves, another descends from the planned port on the target's top box.
std::optional<RouteResult> route_packed_path(std::span<const std::string_view> source_chain,
                                             std::span<const std::string_view> target_chain, RouteContext& ctx,
                                             const channels::Planned& crossing);

// Between two boxes below a common ancestor, in one route on the lanes
// around the other children of every box either end climbs out of and of
// the common ancestor: the drawing at scale routes so, instead of level by
// level, so that routes find their way between rows of boxes and keep few
// bends.
std::optional<RouteResult> route_lane_path(std::span<const std::string_view> source_chain,
                                           std::span<const std::string_view> target_chain, RouteContext& ctx);

// A route from (x1, y1) to (x2, y2) through a straight channel between two
// boxes, shifted by the lane (14 apart, alternating around the middle).
std::vector<Point> channel_between(const SceneNode& a, const SceneNode& b, std::size_t lane, double x1, double y1,
                                   double x2, double y2);

// The boxes of the children of `parent` (every top-level box for the virtual
// root) except the excluded ids, grown by 4.
std::vector<Aabb> obstacles_children(std::span<const SceneNode> nodes, std::string_view parent,
                                     std::span<const std::string_view> excluded);
// The same, from the route context's index of children when it has one.
std::vector<Aabb> obstacles_children(const RouteContext& ctx, std::string_view parent,
                                     std::span<const std::string_view> excluded);
// The index of children that `obstacles_children` reads: the nodes under
// their parent, and the top-level nodes under the virtual root, in node
// order.
ChildIndex index_children(std::span<const SceneNode> nodes);

// The points without duplicates, back-tracks and collinear middle points.
std::vector<Point> clean_polyline(std::span<const Point> points);

// Appends piece to route, skipping its first point when it lies within 0.75
// of the route's end on both axes.
void append_poly(std::vector<Point>& route, std::span<const Point> piece);

}  // namespace borvane::scene::highway
