#pragma once
// Bus routing: frames that hold other boxes carry two vertical rails, 40 to
// the left and 40 to the right of the frame. An edge between a frame and one
// of its descendants runs on the frame's left rail; an edge between
// rail-carrying boxes in different branches climbs the source's rails,
// crosses in a channel between the two top frames and descends the target's;
// two neighbouring boxes across a narrow gap are joined through the gap.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/route/route_types.hpp"
#include "scene/tree.hpp"

namespace borvane::scene::bus {

// One rail of one box: the vertical line x from y0 down to y1.
struct BusRail {
  double x = 0;
  double y0 = 0;
  double y1 = 0;
};

using RailMap = std::unordered_map<std::string_view, BusRail>;

// Whether a box carries rails: a group, a container or a software system.
bool carries_rails(const SceneNode& node);

RailMap allocate_left_buses(std::span<const SceneNode> nodes);
RailMap allocate_right_buses(std::span<const SceneNode> nodes);

// Whether a is reached by following parent links up from b's parent.
using scene::is_ancestor;

// v limited to [lo, hi]; an empty range gives its middle.
double clamp_y(double lo, double hi, double v);

// A port for an edge end on the node's west side near y (or the side facing
// a point just left of it, or its first port), marked as taken.
std::optional<Port> take_westish(PortLists& ports, const SceneNode& node, TakenPorts& taken, double y);
// A port on the west (is_left) or east side near y, else as take_westish.
std::optional<Port> take_sideish(PortLists& ports, const SceneNode& node, bool is_left, TakenPorts& taken, double y);

// The points without near-duplicates and without the middle points of
// straight runs (tolerance 0.5); the tip of a back-track is kept.
std::vector<Point> clean_polyline(std::span<const Point> points);

// A four-point route from (x1, y1) to (x2, y2) through a channel between
// two boxes, shifted by the lane (14 apart, alternating around the middle).
std::vector<Point> channel_rails(const SceneNode& a, const SceneNode& b, std::size_t lane, double x1, double y1,
                                 double x2, double y2);

// The centres of the facing sides of two neighbours less than 220 apart.
struct AttachPoints {
  double x1, y1, x2, y2;
  PortSide side1, side2;
};
std::optional<AttachPoints> neighbor_attach_points(const SceneNode& a, const SceneNode& b);

// An edge between a frame A and its descendant D along A's left rail.
std::optional<RouteResult> route_ancestor_on_rail(const SceneNode& ancestor, const SceneNode& descendant,
                                                  bool ancestor_is_source, PortLists& ports, const BusRail& rail,
                                                  std::size_t lane, TakenPorts& taken);

// An edge between two chains of rail-carrying boxes over the rails of one
// side; none when a box of either chain has no rail there.
std::optional<RouteResult> route_cross_on_rails(std::span<const std::string_view> source_chain,
                                                std::span<const std::string_view> target_chain, const NodeMap& nodes,
                                                PortLists& ports, const RailMap& rails, std::size_t lane, bool is_left,
                                                TakenPorts& taken);

// The points of an edge through the gap between two neighbours.
std::vector<Point> route_neighbor_channel(const SceneNode& a, const SceneNode& b, std::size_t lane,
                                          const AttachPoints& at);

}  // namespace borvane::scene::bus
