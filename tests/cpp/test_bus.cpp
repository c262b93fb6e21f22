// Bus routing: rails, the port choice on rail sides, neighbour channels and
// the rail builders.
#include <gtest/gtest.h>

#include <vector>

#include "scene/route/bus.hpp"
#include "scene_support.hpp"

namespace borvane::scene::bus {
namespace {

// A top-level box with no parent, so its depth is 0.
SceneNode box(std::string id, ElementKind kind, double x, double y, double w, double h, bool group = false) {
  return test_support::scene_box(std::move(id), kind, x, y, w, h, std::nullopt, group);
}

// Gives each node four ports on every side, keyed by node id, as route_ancestor_on_rail expects.
PortLists ports_of(std::initializer_list<const SceneNode*> nodes) {
  PortLists lists;
  for (const SceneNode* n : nodes) {
    std::vector<Port> list;
    for (PortSide side : {PortSide::North, PortSide::East, PortSide::South, PortSide::West})
      for (Port& p : allocate_side_ports(n->id, side, 4, n->x, n->y, n->w, n->h)) list.push_back(std::move(p));
    lists[n->id] = std::move(list);
  }
  return lists;
}

TEST(BusRails, FramesCarryRailsFortyOutside) {
  std::vector<SceneNode> nodes{box("c", ElementKind::Container, 100, 100, 300, 200),
                               box("low", ElementKind::SoftwareSystem, 0, 500, 100, 20),
                               box("leaf", ElementKind::Component, 0, 0, 100, 100),
                               box("frame", ElementKind::Component, 0, 0, 100, 100, true)};
  // Rails sit 40 outside the box: 100 - 40 = 60 on the left and 100 + 300 + 40 = 440 on the right.
  // A Component that is not a group gets no rail, while a group Component and the container and
  // system kinds do.
  RailMap left = allocate_left_buses(nodes), right = allocate_right_buses(nodes);
  EXPECT_EQ(left.at("c").x, 60);
  EXPECT_EQ(right.at("c").x, 440);
  EXPECT_EQ(left.at("c").y0, 148);
  EXPECT_EQ(left.at("c").y1, 292);
  EXPECT_EQ(left.at("low").y0, 505);
  EXPECT_EQ(left.at("low").y1, 513);
  EXPECT_FALSE(left.contains("leaf"));
  EXPECT_TRUE(left.contains("frame"));
}

TEST(BusPolyline, KeepsBackTrackTipsAndDropsStraightMiddles) {
  // The tip at {0, 20} is kept because the path reverses there.
  EXPECT_EQ(clean_polyline(std::vector<Point>{{0, 0}, {0, 20}, {0, 10}}), (std::vector<Point>{{0, 0}, {0, 20}, {0, 10}}));
  // The collinear middle point {0, 10} is dropped.
  EXPECT_EQ(clean_polyline(std::vector<Point>{{0, 0}, {0, 10}, {0, 20}, {10, 20}}),
            (std::vector<Point>{{0, 0}, {0, 20}, {10, 20}}));
  // The tiny jog to {0.2, 0.3} is dropped as well.
  EXPECT_EQ(clean_polyline(std::vector<Point>{{0, 0}, {0.2, 0.3}, {5, 0}}), (std::vector<Point>{{0, 0}, {5, 0}}));
}

TEST(BusNeighbours, AttachPointsOnlyWithinReach) {
  SceneNode a = box("a", ElementKind::Component, 0, 0, 100, 80);
  // A gap of 230 between the boxes is out of reach, while the gap of 200 below is within it.
  EXPECT_FALSE(neighbor_attach_points(a, box("b", ElementKind::Component, 330, 0, 100, 80)));
  auto side = neighbor_attach_points(a, box("b", ElementKind::Component, 300, 20, 100, 80));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->x1, 100);
  // The attach points sit at each box's vertical middle: 0 + 40 for a and 20 + 40 for b.
  EXPECT_EQ(side->y1, 40);
  EXPECT_EQ(side->x2, 300);
  EXPECT_EQ(side->y2, 60);
  EXPECT_EQ(side->side1, PortSide::East);
  EXPECT_EQ(side->side2, PortSide::West);
  auto below = neighbor_attach_points(a, box("b", ElementKind::Component, 0, 180, 100, 80));
  ASSERT_TRUE(below);
  EXPECT_EQ(below->side1, PortSide::South);
  EXPECT_EQ(below->y2, 180);
  // A diagonal offset, with no shared row or column, gives no attach points.
  EXPECT_FALSE(neighbor_attach_points(a, box("b", ElementKind::Component, 150, 150, 100, 80)));
}

TEST(BusNeighbours, ChannelLaneMovesTenFromTheMiddle) {
  SceneNode a = box("a", ElementKind::Component, 0, 0, 100, 80);
  SceneNode b = box("b", ElementKind::Component, 300, 0, 100, 80);
  auto at = neighbor_attach_points(a, b);
  ASSERT_TRUE(at);
  EXPECT_EQ(route_neighbor_channel(a, b, 0, *at), (std::vector<Point>{{100, 40}, {300, 40}}));
  SceneNode c = box("c", ElementKind::Component, 300, 20, 100, 80);
  auto shifted = route_neighbor_channel(a, c, 1, *neighbor_attach_points(a, c));
  // Lane 1 moves the dog-leg 10 from the middle of the 100..300 gap, so it runs at x = 200 + 10 =
  // 210.
  EXPECT_EQ(shifted, (std::vector<Point>{{100, 40}, {210, 40}, {210, 60}, {300, 60}}));
}

TEST(BusAncestor, RunsOnTheLeftRailAndReversesForATargetAncestor) {
  SceneNode c = box("c", ElementKind::Container, 100, 100, 300, 200, true);
  SceneNode k = box("k", ElementKind::Component, 164, 212, 170, 72);
  // Ports are prepared for both the frame and its child.
  PortLists ports = ports_of({&c, &k});
  // The rail map's keys view the ids of the nodes it was given: they must
  // outlive it.
  const std::vector<SceneNode> frames{c};
  RailMap left = allocate_left_buses(frames);
  TakenPorts taken;
  // True routes from the ancestor down to the child, which enters at the child's left edge.
  auto down = route_ancestor_on_rail(c, k, true, ports, left.at("c"), 0, taken);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->from.node_id, "c");
  EXPECT_EQ(down->from.side, PortSide::West);
  EXPECT_EQ(down->points.front(), (Point{down->from.x, down->from.y}));
  EXPECT_EQ(down->points.back(), (Point{k.x, down->to.y}));
  EXPECT_EQ(down->points[1].first, 60);  // the rail, lane 0
  TakenPorts more;
  // False reverses the route, so it starts at the child.
  auto up = route_ancestor_on_rail(c, k, false, ports, left.at("c"), 2, more);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->from.node_id, "k");
  EXPECT_EQ(up->points[1].first, 40);  // lane 2: 20 further out
}

TEST(BusAncestry, FollowsParentLinksAndSurvivesCycles) {
  ParentMap parents{{"k", "c"}, {"c", "s"}, {"x", "y"}, {"y", "x"}};
  EXPECT_TRUE(is_ancestor("s", "k", parents));
  // A node is not its own ancestor.
  EXPECT_FALSE(is_ancestor("k", "k", parents));
  EXPECT_FALSE(is_ancestor("s", "s", parents));
  // Following the x–y cycle ends without looping and finds no ancestor.
  EXPECT_FALSE(is_ancestor("q", "x", parents));
  EXPECT_EQ(clamp_y(10, 20, 30), 20);
  // A reversed range gives its middle: (20 + 10) / 2 = 15.
  EXPECT_EQ(clamp_y(20, 10, 0), 15);  // an empty range gives its middle
}

}  // namespace
}  // namespace borvane::scene::bus
