// Code-view routes moved to free levels and shared runs stacked apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/views/route_levels.hpp"
#include "scene_support.hpp"

namespace borvane::scene {
namespace {

using test_support::scene_box;
using Route = std::vector<Point>;

SceneEdge route_between(std::string id, std::string from, std::string to, Route points) {
  SceneEdge e;
  e.id = std::move(id);
  e.from = std::move(from);
  e.to = std::move(to);
  e.points = std::move(points);
  return e;
}

// One row of boxes along y 100..160, one every 200 from x 0.
std::vector<SceneNode> row_of(int count) {
  std::vector<SceneNode> nodes;
  for (int i = 0; i < count; ++i)
    nodes.push_back(scene_box("c" + std::to_string(i), ElementKind::Code, 200.0 * i, 100, 100, 60));
  return nodes;
}

// A route over the row from the top of box i to the top of box j, across
// at height y.
SceneEdge over_row(int i, int j, double y) {
  const double a = 200.0 * i + 50, b = 200.0 * j + 50;
  return route_between("r" + std::to_string(i) + std::to_string(j), "c" + std::to_string(i),
                       "c" + std::to_string(j), {{a, 100}, {a, 80}, {a, y}, {b, y}, {b, 80}, {b, 100}});
}

TEST(StackSharedRuns, NestedRunsStackWithTheLongerOutside) {
  const std::vector<SceneNode> nodes = row_of(5);
  // Three routes share the track at 50: spans 0..4, 1..2 and 0..3 (edge
  // order is not span order).
  std::vector<SceneEdge> edges{over_row(0, 4, 50), over_row(1, 2, 50), over_row(0, 3, 50)};
  EXPECT_EQ(stack_shared_runs(edges, nodes), 2u);
  // The shortest keeps the track; each run spanning it lies 10 farther up,
  // away from the row its legs lead to.
  EXPECT_EQ(edges[1].points[2].second, 50);
  EXPECT_EQ(edges[2].points[2].second, 40);
  EXPECT_EQ(edges[0].points[2].second, 30);
  for (const SceneEdge& e : edges) EXPECT_EQ(e.points[2].second, e.points[3].second) << e.id;
}

TEST(StackSharedRuns, RunsThatDoNotOverlapKeepTheirTrack) {
  const std::vector<SceneNode> nodes = row_of(5);
  std::vector<SceneEdge> edges{over_row(0, 1, 50), over_row(2, 4, 50)};
  const std::vector<SceneEdge> before = edges;
  EXPECT_EQ(stack_shared_runs(edges, nodes), 0u);
  for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].points, before[i].points);
}

TEST(MoveToFreeLevels, OverTheTopRouteTakesAShorterFreeLevel) {
  // Two rows: a and b below, c above only at the left. The router's way out
  // over the top of everything (20 above c) gives way to the level 30 above
  // the lower row, which is shorter and free.
  const std::vector<SceneNode> nodes{scene_box("c", ElementKind::Code, 0, 0, 100, 60),
                                     scene_box("a", ElementKind::Code, 300, 300, 100, 60),
                                     scene_box("b", ElementKind::Code, 700, 300, 100, 60)};
  std::vector<SceneEdge> edges{
      route_between("over", "a", "b", {{400, 330}, {428, 330}, {428, -20}, {672, -20}, {672, 330}, {700, 330}}),
      // A route found between the boxes stays as it is, shorter level or not.
      route_between("found", "a", "b", {{400, 330}, {420, 330}, {420, 200}, {680, 200}, {680, 330}, {700, 330}})};
  const Route found = edges[1].points;
  EXPECT_EQ(move_to_free_levels(edges, nodes, 28), 1u);
  EXPECT_EQ(edges[0].points, (Route{{400, 330}, {428, 330}, {428, 270}, {672, 270}, {672, 330}, {700, 330}}));
  EXPECT_EQ(edges[1].points, found);
}

}  // namespace
}  // namespace borvane::scene
