// Routes through the channels of a packed top level: straight across one
// channel where two sides face each other, otherwise orthogonal routes from
// border to border that cross no other box, each on tracks of its own, and
// the room the channels ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/geom/collision.hpp"
#include "scene/route/shelf_channels.hpp"
#include "scene_support.hpp"

namespace borvane::scene::channels {
namespace {

ShelfBox box(std::string id, double x, double y, double w, double h) { return {std::move(id), Aabb::from_rect(x, y, w, h)}; }

// Two shelves 64 apart: a, b and c side by side above (c stacked on d),
// e and f below.
ShelfLayout two_shelves() {
  ShelfLayout layout;
  layout.gap = 64;
  Shelf upper{0, 300, {}};
  upper.columns.push_back({0, 200, {box("a", 0, 0, 200, 100)}});
  upper.columns.push_back({264, 464, {box("b", 264, 0, 200, 300)}});
  upper.columns.push_back({528, 728, {box("c", 528, 0, 200, 100), box("d", 528, 164, 200, 100)}});
  Shelf lower{364, 464, {}};
  lower.columns.push_back({0, 300, {box("e", 0, 364, 300, 100)}});
  lower.columns.push_back({364, 564, {box("f", 364, 364, 200, 100)}});
  layout.shelves = {upper, lower};
  return layout;
}

Point centre(const ShelfLayout& layout, std::string_view id) {
  for (const Shelf& s : layout.shelves)
    for (const ShelfColumn& c : s.columns)
      for (const ShelfBox& b : c.boxes)
        if (b.id == id) return {(b.box.min_x + b.box.max_x) / 2, (b.box.min_y + b.box.max_y) / 2};
  return {0, 0};
}

Wanted wanted(const ShelfLayout& layout, std::string_view from, std::string_view to) {
  return {from, to, centre(layout, from), centre(layout, to)};
}

bool orthogonal(const std::vector<Point>& pts) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    if (std::abs(pts[i].first - pts[i + 1].first) > 1e-9 && std::abs(pts[i].second - pts[i + 1].second) > 1e-9)
      return false;
  return true;
}

std::vector<SceneNode> nodes_of(const ShelfLayout& layout) {
  std::vector<SceneNode> nodes;
  for (const Shelf& s : layout.shelves)
    for (const ShelfColumn& c : s.columns)
      for (const ShelfBox& b : c.boxes)
        nodes.push_back(test_support::scene_box(b.id, ElementKind::SoftwareSystem, b.box.min_x, b.box.min_y,
                                                b.box.max_x - b.box.min_x, b.box.max_y - b.box.min_y));
  return nodes;
}

TEST(ShelfChannels, SidesFacingAcrossOneChannelJoinStraight) {
  const ShelfLayout layout = two_shelves();
  const std::vector<Wanted> routes{wanted(layout, "a", "b"), wanted(layout, "c", "d")};
  const Plans plans = plan_routes(layout, routes);
  ASSERT_TRUE(plans.routes[0] && plans.routes[1]);
  // a's east side faces b's west side across the channel between them.
  EXPECT_EQ(plans.routes[0]->points, (std::vector<Point>{{200, 50}, {264, 50}}));
  EXPECT_EQ(plans.routes[0]->from.id, "a:ch:0");
  EXPECT_EQ(plans.routes[0]->to.id, "b:ch:0");
  // c stands on d in one column: down through the passage between them.
  EXPECT_EQ(plans.routes[1]->points, (std::vector<Point>{{628, 100}, {628, 164}}));
}

TEST(ShelfChannels, RoutesRunBorderToBorderThroughTheChannelsOnTracksOfTheirOwn) {
  const ShelfLayout layout = two_shelves();
  std::vector<Wanted> routes;
  for (const char* from : {"a", "c", "d"})
    for (const char* to : {"e", "f"}) routes.push_back(wanted(layout, from, to));
  routes.push_back(wanted(layout, "a", "d"));
  routes.push_back(wanted(layout, "e", "c"));
  const Plans plans = plan_routes(layout, routes);
  std::vector<SceneEdge> edges;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    ASSERT_TRUE(plans.routes[k]) << k;
    SceneEdge e;
    e.id = "e" + std::to_string(k);
    e.from = std::string(routes[k].from);
    e.to = std::string(routes[k].to);
    e.points = plans.routes[k]->points;
    EXPECT_TRUE(orthogonal(e.points)) << e.id;
    EXPECT_EQ(e.points.front(), (Point{plans.routes[k]->from.x, plans.routes[k]->from.y}));
    EXPECT_EQ(e.points.back(), (Point{plans.routes[k]->to.x, plans.routes[k]->to.y}));
    edges.push_back(std::move(e));
  }
  SceneGraph g;
  g.nodes = nodes_of(layout);
  g.edges = edges;
  g.width = 2000;
  g.height = 2000;
  const test_support::DrawingFaults f = test_support::drawing_faults(g);
  EXPECT_EQ(f.foreign_crossings, 0u);
  EXPECT_EQ(f.ends_off_border, 0u);
  EXPECT_EQ(test_support::coincident_runs(edges), 0u);
}

TEST(ShelfChannels, AChannelTooNarrowForItsTracksAsksForMore) {
  const ShelfLayout layout = two_shelves();
  std::vector<Wanted> routes;
  for (int k = 0; k < 40; ++k) routes.push_back(wanted(layout, k % 2 ? "a" : "c", k % 3 ? "f" : "e"));
  const Plans plans = plan_routes(layout, routes);
  ASSERT_EQ(plans.needs.across.size(), 2u);
  // The channel between the shelves carries the routes between them: 64 is
  // too narrow for a track each.
  EXPECT_GT(plans.needs.across[1], 64);
  ChannelNeeds granted;
  EXPECT_TRUE(plans.needs.beyond(granted));
  granted.grow_to(plans.needs);
  EXPECT_FALSE(plans.needs.beyond(granted));
}

TEST(ShelfChannels, ABoxOutsideTheLayoutGetsNoRoute) {
  const ShelfLayout layout = two_shelves();
  const std::vector<Wanted> routes{{"a", "nowhere", {0, 0}, {0, 0}}, {"a", "a", {0, 0}, {0, 0}}};
  const Plans plans = plan_routes(layout, routes);
  EXPECT_FALSE(plans.routes[0]);
  EXPECT_FALSE(plans.routes[1]);
}

}  // namespace
}  // namespace borvane::scene::channels
