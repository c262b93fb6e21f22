// The collision repair pass: escape from the end boxes, repair around boxes
// and labels, crossing hops and the clearance requests; the grid lookup
// against the plain scan.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scene/repair/collision_pass.hpp"
#include "scene_support.hpp"

namespace borvane::scene::collision_pass {
namespace {

using Route = std::vector<Point>;

SceneNode box(std::string id, double x, double y, double w, double h, std::optional<std::string> parent = std::nullopt,
              bool group = false) {
  return test_support::scene_box(std::move(id), ElementKind::Component, x, y, w, h, std::move(parent), group);
}

SceneEdge edge(std::string from, std::string to, Route points, std::string label = "") {
  SceneEdge e;
  e.id = from + "->" + to;
  e.from = std::move(from);
  e.to = std::move(to);
  e.points = std::move(points);
  e.label = std::move(label);
  return e;
}

// ---- tree ----

TEST(CollisionPassTree, AncestorIsFoundAboveTheParentOnly) {
  const ParentMap parents{{"k", "c"}, {"c", "s"}, {"x", "y"}, {"y", "x"}};
  EXPECT_TRUE(is_ancestor("c", "k", parents));
  EXPECT_TRUE(is_ancestor("s", "k", parents));
  EXPECT_FALSE(is_ancestor("k", "k", parents));
  EXPECT_FALSE(is_ancestor("k", "s", parents));
  EXPECT_FALSE(is_ancestor("q", "k", parents));
  EXPECT_FALSE(is_ancestor("q", "x", parents));  // a parent cycle ends the walk
}

// ---- escape from the end boxes ----

TEST(CollisionPassEscape, NearestBorderPointPrefersSideThenTopThenBottom) {
  const SceneNode n = box("n", 0, 0, 100, 100);
  struct Case {
    Point p, want;
  };
  const Case cases[] = {
      {{50, 50}, {0, 50}},     // all three equally near: the side
      {{50, 20}, {50, 0}},     // top nearer
      {{50, 80}, {50, 100}},   // bottom nearer
      {{60, 50}, {100, 50}},   // right side nearer than left
      {{50, 100}, {50, 100}},  // on the bottom side already
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_border_point(n, c.p), c.want) << c.p.first << "," << c.p.second;
  }
}

TEST(CollisionPassEscape, FirstPointInsideSourceMovesToItsBorderAndBorderPointStays) {
  const std::vector<SceneNode> nodes{box("s", 0, 0, 100, 50), box("t", 300, 0, 100, 50)};
  std::vector<SceneEdge> edges{edge("s", "t", {{90, 25}, {300, 25}}), edge("s", "t", {{100, 25}, {300, 25}})};
  fix_edge_box_collisions(edges, nodes, {});
  EXPECT_EQ(edges[0].points, (Route{{100, 25}, {300, 25}}));
  EXPECT_EQ(edges[1].points, (Route{{100, 25}, {300, 25}}));
}

TEST(CollisionPassEscape, RouteCuttingThroughItsEndsFallsBackBelowBoth) {
  const SceneNode s = box("s", 0, 0, 100, 50);
  const SceneNode t = box("t", 200, 0, 100, 50);
  const Route fallback{{50, 50}, {50, 78}, {250, 78}, {250, 50}};

  Route points{{0, 25}, {300, 25}};
  escape_endpoint_interiors(points, s, t);
  EXPECT_EQ(points, fallback);

  std::vector<SceneEdge> edges{edge("s", "t", {{0, 25}, {300, 25}})};
  fix_edge_box_collisions(edges, std::vector<SceneNode>{s, t}, {});
  EXPECT_EQ(edges[0].points, fallback);
}

// A route between a container and a box nested in it runs inside the
// container; that is no cut through its own end, in either direction.
TEST(CollisionPassEscape, RouteIntoOwnDescendantStaysInsideTheContainer) {
  const std::vector<SceneNode> nodes{box("sys", 0, 0, 500, 400, std::nullopt, true),
                                     box("c", 20, 20, 400, 300, "sys", true), box("k", 150, 150, 100, 60, "c")};
  const ParentMap parents{{"c", "sys"}, {"k", "c"}};
  struct Case {
    std::string from, to;
    Route route;
  };
  const Case cases[] = {
      {"c", "k", {{20, 100}, {100, 100}, {100, 180}, {150, 180}}},
      {"k", "c", {{150, 180}, {100, 180}, {100, 100}, {20, 100}}},
      {"sys", "k", {{0, 180}, {150, 180}}},  // a grandparent holds it too
  };
  for (const Case& c : cases) {
    std::vector<SceneEdge> edges{edge(c.from, c.to, c.route)};
    fix_edge_box_collisions(edges, nodes, parents);
    EXPECT_EQ(edges[0].points, c.route) << c.from << "->" << c.to;
  }
  // Without the nesting the same route counts as cutting through its end.
  Route points = cases[0].route;
  escape_endpoint_interiors(points, nodes[1], nodes[2]);
  EXPECT_NE(points, cases[0].route);
  // Nor is the holding end's interior an obstacle of the route (shown with
  // the container drawn as a card, since frames are no obstacles anyway).
  const std::vector<SceneNode> cards{box("c", 20, 20, 400, 300, "sys"), nodes[2]};
  EXPECT_TRUE(obstacles_for_edge(edge("c", "k", {}), 0, cards, {}, false, end_nesting("c", "k", parents)) ==
              (std::vector<Obstacle>{{interior_of(nodes[2]), kInteriorTag}}));
}

// ---- the pass as a whole ----

TEST(CollisionPass, EmptyListAndEdgeWithoutPointsAreLeftAlone) {
  const std::vector<SceneNode> nodes{box("a", 0, 0, 100, 50), box("b", 300, 0, 100, 50), box("c", 150, 0, 100, 50)};
  std::vector<SceneEdge> none;
  EXPECT_TRUE(fix_edge_box_collisions(none, nodes, {}).empty());

  std::vector<SceneEdge> edges{edge("a", "b", {}, "calls"), edge("a", "c", {}, "reads")};
  edges[0].label_x = 120;
  edges[0].label_y = 20;
  const std::vector<SceneEdge> before = edges;
  EXPECT_TRUE(fix_edge_box_collisions(edges, nodes, {}).empty());
  EXPECT_TRUE(edges[0].points.empty());
  EXPECT_TRUE(edges[1].points.empty());
  EXPECT_EQ(edges[0].label_x, before[0].label_x);
  EXPECT_EQ(edges[0].from_port, before[0].from_port);
}

TEST(CollisionPass, RouteThroughForeignBoxGoesAroundIt) {
  const Obstacle leaf{Aabb::from_rect(100, 30, 100, 40).expanded(2), kLeafTag};
  const Route repaired = repair_edge(Route{{0, 50}, {300, 50}}, std::vector<Obstacle>{leaf}, 10);
  // Over and under are equally long; over the top comes first.
  EXPECT_EQ(repaired, (Route{{0, 50}, {0, 8}, {300, 8}, {300, 50}}));
}

TEST(CollisionPass, HorizontalRouteHopsBelowNearerEndOfCrossedRoute) {
  std::vector<SceneEdge> edges{edge("a", "b", {{0, 50}, {200, 50}}), edge("c", "d", {{100, 0}, {100, 80}})};
  fix_edge_box_collisions(edges, {}, {});
  EXPECT_EQ(edges[0].points, (Route{{0, 50}, {86, 50}, {86, 94}, {114, 94}, {114, 50}, {200, 50}}));
  EXPECT_EQ(path_length(edges[0].points), 288);
  EXPECT_EQ(edges[1].points, (Route{{100, 0}, {100, 80}}));

  // The same with the vertical route first and the horizontal one running
  // leftwards: the hop keeps the route's direction.
  std::vector<SceneEdge> swapped{edge("c", "d", {{100, 0}, {100, 80}}), edge("a", "b", {{200, 50}, {0, 50}})};
  hop_crossings(swapped);
  EXPECT_EQ(swapped[1].points, (Route{{200, 50}, {114, 50}, {114, 94}, {86, 94}, {86, 50}, {0, 50}}));
}

TEST(CollisionPass, HopIsNotAppliedWhenItFailsItsChecks) {
  struct Case {
    const char* why;
    std::string from, to;  // ends of the vertical route
    Route horizontal, vertical;
  };
  const Case cases[] = {
      {"shares its source", "a", "x", {{0, 50}, {200, 50}}, {{100, 0}, {100, 80}}},
      {"shares its target", "x", "b", {{0, 50}, {200, 50}}, {{100, 0}, {100, 80}}},
      {"source is the other's target", "b", "x", {{0, 50}, {200, 50}}, {{100, 0}, {100, 80}}},
      {"would cross the route elsewhere", "c", "d", {{0, 50}, {200, 50}}, {{100, 0}, {100, 70}, {130, 70}}},
      {"would grow beyond 2.5 times", "c", "d", {{0, 50}, {40, 50}}, {{20, 0}, {20, 400}}},
  };
  for (const Case& c : cases) {
    std::vector<SceneEdge> edges{edge("a", "b", c.horizontal), edge(c.from, c.to, c.vertical)};
    fix_edge_box_collisions(edges, {}, {});
    EXPECT_EQ(edges[0].points, c.horizontal) << c.why;
    EXPECT_EQ(edges[1].points, c.vertical) << c.why;
  }
}

TEST(CollisionPass, RoutePassingSiblingOfItsEndAsksOnceToWidenTheirGap) {
  // s, x and t side by side in p; a route between s and t touches x with
  // three segments.
  const Route through_x{{120, 75}, {250, 75}, {250, 90}, {400, 90}};
  const ParentMap parents{{"s", "p"}, {"x", "p"}, {"t", "p"}};
  const std::vector<SceneNode> nested{box("p", 0, 0, 600, 200, std::nullopt, true), box("s", 20, 50, 100, 50, "p"),
                                      box("x", 200, 50, 100, 50, "p"), box("t", 400, 50, 100, 50, "p")};
  struct Case {
    std::string from, to;
    ClearancePush want;
  };
  const Case cases[] = {
      {"s", "t", {"p", "s", "x", kClearanceGap}},  // anchored at the source, left of x
      {"t", "s", {"p", "x", "t", kClearanceGap}},  // anchored at the source, right of x
  };
  for (const Case& c : cases) {
    std::vector<SceneEdge> edges{edge(c.from, c.to, through_x)};
    EXPECT_EQ(fix_edge_box_collisions(edges, nested, parents), std::vector<ClearancePush>{c.want}) << c.from;
  }

  const std::vector<SceneNode> top_level{box("s", 20, 50, 100, 50), box("x", 200, 50, 100, 50),
                                         box("t", 400, 50, 100, 50)};
  std::vector<SceneEdge> edges{edge("s", "t", through_x)};
  EXPECT_TRUE(fix_edge_box_collisions(edges, top_level, {}).empty());
}

// ---- grid lookup against the plain scan ----

struct RandomScene {
  std::vector<SceneNode> nodes;
  std::vector<SceneEdge> edges;
  ParentMap parents;
};

// Boxes in a few frames, some of them nested, and routes with random
// orthogonal and slanted legs, many cutting through boxes, labels and each
// other.
RandomScene random_scene(unsigned seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  RandomScene scene;
  for (int f = 0; f < 3; ++f) {
    const std::string frame = "f" + std::to_string(f);
    scene.nodes.push_back(box(frame, f * 700.0 - 200, -100, 650, 900, std::nullopt, true));
    for (int i = 0; i < 12; ++i) {
      const std::string id = frame + "n" + std::to_string(i);
      scene.nodes.push_back(
          box(id, f * 700.0 - 180 + uniform(0, 500), -80 + uniform(0, 750), uniform(0, 160), uniform(0, 120), frame));
    }
  }
  // Nested boxes and a repeated id (the later one is the drawn one).
  scene.nodes.push_back(box("f0n1k", scene.nodes[2].x + 10, scene.nodes[2].y + 10, 30, 20, "f0n1"));
  scene.nodes.push_back(box("f1n3", 900, 300, 60, 60, "f1"));
  for (const SceneNode& n : scene.nodes) {
    if (n.parent_id) scene.parents.emplace(n.id, *n.parent_id);
  }
  for (int e = 0; e < 40; ++e) {
    const SceneNode& a = scene.nodes[pick(scene.nodes.size())];
    const SceneNode& b = scene.nodes[pick(scene.nodes.size())];
    Route route{{a.x + uniform(0, a.w), a.y + a.h}};
    const int legs = static_cast<int>(pick(6));
    for (int l = 0; l < legs; ++l) {
      Point p = route.back();
      const std::size_t kind = pick(5);
      if (kind < 2) p.first = uniform(-300, 2000);
      if (kind >= 2 && kind < 4) p.second = uniform(-200, 900);
      if (kind == 4) p = {uniform(-300, 2000), uniform(-200, 900)};
      route.push_back(p);
    }
    route.push_back({b.x, b.y + uniform(0, b.h)});
    if (pick(8) == 0) route.clear();
    SceneEdge ed = edge(a.id, b.id, route, pick(3) == 0 ? "" : "label " + std::to_string(e));
    ed.label_x = uniform(-300, 2000);
    ed.label_y = uniform(-200, 900);
    scene.edges.push_back(std::move(ed));
  }
  return scene;
}

TEST(CollisionPassGrid, WholePassMatchesThePlainScan) {
  std::size_t changed = 0;
  std::size_t requested = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    const RandomScene scene = random_scene(seed);
    std::vector<SceneEdge> scan = scene.edges;
    std::vector<SceneEdge> grid = scene.edges;
    const auto scan_requests = fix_edge_box_collisions(scan, scene.nodes, scene.parents, Lookup::Scan);
    const auto grid_requests = fix_edge_box_collisions(grid, scene.nodes, scene.parents, Lookup::Grid);
    EXPECT_EQ(grid_requests, scan_requests) << "seed " << seed;
    for (std::size_t i = 0; i < scan.size(); ++i) {
      EXPECT_EQ(grid[i].points, scan[i].points) << "seed " << seed << " edge " << i;
      changed += scan[i].points != scene.edges[i].points ? 1 : 0;
    }
    requested += scan_requests.size();
  }
  // The scenes exercise the repair and the requests, not only the no-op.
  EXPECT_GT(changed, 100u);
  EXPECT_GT(requested, 10u);
}

}  // namespace
}  // namespace borvane::scene::collision_pass
