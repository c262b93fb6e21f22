// Route ends that run along their box's border are squared.
#include <gtest/gtest.h>

#include <vector>

#include "scene/repair/square_ends.hpp"
#include "scene_support.hpp"

namespace borvane::scene {
namespace {

using test_support::scene_box;
using Route = std::vector<Point>;

SceneEdge edge_with(Route points) {
  SceneEdge e;
  e.id = "r1";
  e.from = "a";
  e.to = "b";
  e.points = std::move(points);
  return e;
}

// a spans x 0..100, y 0..60; b spans x 300..400, y 200..260.
std::vector<SceneNode> two_boxes() {
  return {scene_box("a", ElementKind::Container, 0, 0, 100, 60),
          scene_box("b", ElementKind::Container, 300, 200, 100, 60)};
}

TEST(SquareRouteEnds, LegsAlongTheBorderAreSquared) {
  struct Case {
    const char* what;
    Route before;
    Route after;
  };
  const Case cases[] = {
      // The first leg slides down the east side, then turns away: the route
      // starts where it turns.
      {"stays_on_the_side", {{100, 10}, {100, 40}, {200, 40}, {200, 230}, {300, 230}},
       {{100, 40}, {200, 40}, {200, 230}, {300, 230}}},
      // The first leg runs down the east side past the corner: the end moves
      // round it onto the south side, 12 in, and the leg with it.
      {"past_a_corner", {{100, 30}, {100, 150}, {350, 150}, {350, 200}},
       {{88, 60}, {88, 150}, {350, 150}, {350, 200}}},
      // The last leg runs along b's north side from the west: the end moves
      // onto the west side.
      {"last_leg_along_the_top", {{100, 30}, {200, 30}, {200, 200}, {340, 200}},
       {{100, 30}, {200, 30}, {200, 212}, {300, 212}}},
      // From a's bottom-right corner straight down: square to the south side
      // already.
      {"corner_leaving_the_side", {{100, 60}, {100, 150}, {350, 150}, {350, 200}},
       {{100, 60}, {100, 150}, {350, 150}, {350, 200}}},
      // Square already: nothing to do.
      {"square", {{100, 30}, {200, 30}, {200, 230}, {300, 230}}, {{100, 30}, {200, 30}, {200, 230}, {300, 230}}},
  };
  for (const Case& c : cases) {
    std::vector<SceneEdge> edges{edge_with(c.before)};
    reroute::square_route_ends(edges, two_boxes(), reroute::Tracks::KeepApart);
    EXPECT_EQ(edges[0].points, c.after) << c.what;
  }
}

TEST(SquareRouteEnds, NoSquaringThroughAForeignBox) {
  std::vector<SceneNode> nodes = two_boxes();
  // Stands where the moved leg of "past_a_corner" would run.
  nodes.push_back(scene_box("wall", ElementKind::Container, 80, 90, 15, 30));
  const Route before{{100, 30}, {100, 150}, {350, 150}, {350, 200}};
  std::vector<SceneEdge> edges{edge_with(before)};
  EXPECT_EQ(reroute::square_route_ends(edges, nodes, reroute::Tracks::KeepApart), 0u);
  EXPECT_EQ(edges[0].points, before);
}

TEST(SquareRouteEnds, AfterSeparationNoLegLandsOnAnotherRoutesTrack) {
  // Another route runs down where the moved leg of "past_a_corner" would.
  const Route before{{100, 30}, {100, 150}, {350, 150}, {350, 200}};
  SceneEdge other = edge_with({{88, 100}, {88, 180}, {300, 180}});
  other.id = "r2";
  for (auto [tracks, squared] : {std::pair{reroute::Tracks::MayShare, true}, {reroute::Tracks::KeepApart, false}}) {
    std::vector<SceneEdge> edges{edge_with(before), other};
    reroute::square_route_ends(edges, two_boxes(), tracks);
    EXPECT_EQ(edges[0].points != before, squared);
  }
}

}  // namespace
}  // namespace borvane::scene
