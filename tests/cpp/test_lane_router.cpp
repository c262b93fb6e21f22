// The lane router, the last-resort reroute of routes through boxes they
// do not belong to, and the straightening of winding routes.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/geom/collision.hpp"
#include "scene/repair/foreign_reroute.hpp"
#include "scene/repair/straighten.hpp"
#include "scene/route/lane_router.hpp"
#include "scene_support.hpp"

namespace borvane::scene {
namespace {

using test_support::scene_box;

bool orthogonal(const std::vector<Point>& route) {
  for (std::size_t i = 1; i < route.size(); ++i)
    if (route[i].first != route[i - 1].first && route[i].second != route[i - 1].second) return false;
  return true;
}

bool crosses(const std::vector<Point>& route, const Aabb& box) {
  for (std::size_t i = 1; i < route.size(); ++i)
    if (segment_hits_aabb(box.expanded(-0.5), route[i - 1].first, route[i - 1].second, route[i].first,
                          route[i].second))
      return true;
  return false;
}

TEST(LaneRouter, StraightWhenNothingStandsBetween) {
  auto route = route_on_lanes({{0, 50}, PortSide::East}, {{200, 50}, PortSide::East}, {});
  ASSERT_TRUE(route);
  EXPECT_EQ(*route, (std::vector<Point>{{0, 50}, {200, 50}}));
}

// Two rows of equal boxes: a route from above the rows to below them goes
// down the gap between two boxes, where the visibility graph of the
// port-to-port router has no point.
TEST(LaneRouter, ThreadsTheGapBetweenEqualBoxes) {
  std::vector<Aabb> blocked;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 6; ++col)
      blocked.push_back(Aabb::from_rect(col * 120.0, 100 + row * 120.0, 100, 100).expanded(6));
  auto route = route_on_lanes({{330, 0}, PortSide::South}, {{330, 400}, PortSide::South}, blocked);
  ASSERT_TRUE(route);
  EXPECT_TRUE(orthogonal(*route));
  EXPECT_EQ(route->front(), (Point{330, 0}));
  EXPECT_EQ(route->back(), (Point{330, 400}));
  for (const Aabb& b : blocked) EXPECT_FALSE(crosses(*route, b.expanded(-6)));
  EXPECT_LE(route->size(), 6u);  // one jog into the gap and one back
}

TEST(LaneRouter, NoRouteOutOfAClosedRing) {
  std::vector<Aabb> ring{{-100, -100, 100, -50}, {-100, 50, 100, 100}, {-100, -100, -50, 100}, {50, -100, 100, 100}};
  EXPECT_FALSE(route_on_lanes({{0, 0}, PortSide::East}, {{300, 0}, PortSide::East}, ring));
}

TEST(LaneRouter, TheFirstAndLastMovesFollowTheHeadings) {
  // Leaving north and entering from the west: the route starts upwards and
  // ends moving east.
  auto route = route_on_lanes({{0, 0}, PortSide::North}, {{200, 100}, PortSide::East}, {});
  ASSERT_TRUE(route);
  ASSERT_GE(route->size(), 3u);
  EXPECT_LT((*route)[1].second, 0);
  const Point& a = (*route)[route->size() - 2];
  EXPECT_EQ(a.second, 100);
  EXPECT_LT(a.first, 200);
}

// A route through a foreign box is replaced, keeping its ends; a route
// through its own ancestor is left alone.
TEST(ForeignReroute, OnlyRoutesThroughForeignBoxesChange) {
  std::vector<SceneNode> nodes{
      scene_box("sys", ElementKind::SoftwareSystem, 0, 0, 600, 300, std::nullopt, true),
      scene_box("a", ElementKind::Container, 20, 100, 100, 60, "sys"),
      scene_box("b", ElementKind::Container, 250, 100, 100, 60, "sys"),
      scene_box("c", ElementKind::Container, 480, 100, 100, 60, "sys"),
  };
  SceneEdge through;
  through.id = "r1";
  through.from = "a";
  through.to = "c";
  through.points = {{120, 130}, {480, 130}};  // straight through b
  SceneEdge inside = through;
  inside.id = "r2";
  inside.to = "b";
  inside.points = {{120, 130}, {250, 130}};  // inside sys, its own ancestor
  std::vector<SceneEdge> edges{through, inside};
  EXPECT_EQ(reroute::reroute_off_foreign_boxes(edges, nodes), 1u);
  EXPECT_EQ(edges[1].points, inside.points);
  const auto& r = edges[0].points;
  EXPECT_EQ(r.front(), (Point{120, 130}));
  EXPECT_EQ(r.back(), (Point{480, 130}));
  EXPECT_TRUE(orthogonal(r));
  EXPECT_FALSE(crosses(r, Aabb::from_rect(250, 100, 100, 60)));
}

// A winding route between facing sides becomes one straight run; with a box
// standing between the ends, the simpler shape goes round it, never through.
TEST(Straighten, TheSimplestShapeThatKeepsClearOfForeignBoxes) {
  std::vector<SceneNode> nodes{
      scene_box("a", ElementKind::Container, 0, 0, 100, 60),
      scene_box("b", ElementKind::Container, 300, 0, 100, 60),
  };
  SceneEdge winding;
  winding.id = "r1";
  winding.from = "a";
  winding.to = "b";
  winding.points = {{100, 30}, {150, 30}, {150, 100}, {250, 100}, {250, 30}, {300, 30}};
  std::vector<SceneEdge> edges{winding};
  EXPECT_EQ(reroute::straighten_routes(edges, nodes), 1u);
  EXPECT_EQ(edges[0].points, (std::vector<Point>{{100, 30}, {300, 30}}));

  nodes.push_back(scene_box("wall", ElementKind::Container, 180, -10, 40, 60));
  edges = {winding};
  reroute::straighten_routes(edges, nodes);
  const auto& r = edges[0].points;
  EXPECT_TRUE(orthogonal(r));
  EXPECT_FALSE(crosses(r, Aabb::from_rect(180, -10, 40, 60)));
  EXPECT_LE(r.size(), winding.points.size());
  // A second pass finds nothing simpler.
  EXPECT_EQ(reroute::straighten_routes(edges, nodes), 0u);
}

// A staircase round a tall box has no straight, L or Z replacement; a fresh
// route on the lanes goes round with four bends.
TEST(Straighten, AWindingRouteIsTriedAfreshOnTheLanes) {
  std::vector<SceneNode> nodes{
      scene_box("a", ElementKind::Container, 0, 0, 100, 60),
      scene_box("b", ElementKind::Container, 400, 0, 100, 60),
      scene_box("wall", ElementKind::Container, 200, -100, 40, 400),
  };
  SceneEdge stairs;
  stairs.id = "r1";
  stairs.from = "a";
  stairs.to = "b";
  stairs.points = {{100, 30},   {130, 30},   {130, -120}, {170, -120}, {170, -140},
                   {260, -140}, {260, -120}, {300, -120}, {300, 30},   {400, 30}};
  std::vector<SceneEdge> edges{stairs};
  EXPECT_EQ(reroute::straighten_routes(edges, nodes), 1u);
  const auto& r = edges[0].points;
  EXPECT_EQ(r.front(), stairs.points.front());
  EXPECT_EQ(r.back(), stairs.points.back());
  EXPECT_TRUE(orthogonal(r));
  EXPECT_EQ(r.size(), 6u);
  EXPECT_FALSE(crosses(r, Aabb::from_rect(200, -100, 40, 400)));
}

// A route whose legs run along the borders of both its boxes (up the side of
// one, along the bottom of the other), where the L beside them is blocked,
// takes the L from the top of one to the side of the other: it leaves and
// meets both boxes square, though it is a little longer.
TEST(Straighten, ARouteAlongItsBoxBordersTakesASquareShape) {
  const std::vector<SceneNode> nodes{
      scene_box("a", ElementKind::Container, 0, 200, 100, 60),
      scene_box("b", ElementKind::Container, 300, 0, 100, 60),
      scene_box("beside", ElementKind::Container, 300, 200, 100, 60),
  };
  SceneEdge hugging;
  hugging.id = "r1";
  hugging.from = "a";
  hugging.to = "b";
  hugging.points = {{100, 230}, {100, 60}, {330, 60}};
  std::vector<SceneEdge> edges{hugging};
  EXPECT_EQ(reroute::straighten_routes(edges, nodes), 1u);
  EXPECT_EQ(edges[0].points, (std::vector<Point>{{50, 200}, {50, 30}, {300, 30}}));
}

}  // namespace
}  // namespace borvane::scene
