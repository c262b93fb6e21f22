// Route patterns: the fallback route, notches, the per-edge rules, corridor
// tracks, arrow fans and label chips.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scene/geom/collision.hpp"
#include "scene/repair/foreign_boxes.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/run_separation.hpp"
#include "scene_support.hpp"

namespace borvane::scene::patterns {
namespace {

using Route = std::vector<Point>;

SceneNode box(std::string id, double x, double y, double w, double h, std::optional<std::string> parent = std::nullopt,
              bool group = false) {
  return test_support::scene_box(std::move(id), ElementKind::Component, x, y, w, h, std::move(parent), group);
}

SceneEdge edge(std::string from, std::string to, Route points) {
  SceneEdge e;
  e.id = from + "-" + to;
  e.from = std::move(from);
  e.to = std::move(to);
  e.points = std::move(points);
  return e;
}

NodeMap map_of(const std::vector<SceneNode>& nodes) {
  NodeMap map;
  for (const SceneNode& n : nodes) map[n.id] = &n;
  return map;
}

TEST(Patterns, SouthThenAcrossLevels) {
  SceneNode s = box("s", 0, 0, 100, 50);
  EXPECT_EQ(south_then_across(s, box("t", 300, 300, 100, 50)), (Route{{50, 50}, {50, 223}, {300, 223}, {300, 325}}));
  EXPECT_EQ(south_then_across(s, box("t", 20, 200, 100, 50)), (Route{{50, 50}, {50, 152}, {70, 152}, {70, 200}}));
  EXPECT_EQ(south_then_across(s, box("t", 300, 150, 100, 50))[1].second, 146);  // T not far enough below
}

TEST(Patterns, ChannelNotches) {
  SceneNode s = box("s", -100, -100, 50, 50), t = box("t", 500, 500, 50, 50);
  EXPECT_EQ(fix_channel_notch(Route{{0, 0}, {0, 20}, {30, 20}, {30, 40}, {10, 40}}, s, t),
            (Route{{0, 0}, {0, 40}, {10, 40}}));
  EXPECT_FALSE(fix_channel_notch(Route{{0, 0}, {0, 20}, {30, 20}, {30, 40}}, s, t));
  EXPECT_FALSE(fix_channel_notch(Route{{0, 0}, {0, 20}, {30, 20}, {30, 40}, {60, 40}}, s, t));  // reach 60
}

TEST(Patterns, StabsIgnoreTheInteriorOfAnAncestorEnd) {
  SceneNode outer = box("c", 0, 0, 400, 300, std::nullopt, true);
  SceneNode inner = box("k", 100, 100, 100, 60, "c");
  Route inside{{0, 150}, {100, 150}};
  EXPECT_TRUE(path_stabs_endpoints(inside, outer, inner));
  EXPECT_FALSE(path_stabs_endpoints(inside, outer, inner, true, false));
}

TEST(Patterns, NeighboursJoinThroughTheGapUnlessABoxStandsBetween) {
  // a and c are 200 apart with b between them: the straight channel would
  // run through b, so the route around it stays.
  std::vector<SceneNode> nodes{box("a", 0, 0, 100, 60), box("b", 140, 0, 20, 60), box("c", 300, 0, 100, 60)};
  Route around{{50, 60}, {50, 100}, {350, 100}, {350, 60}};
  std::vector<SceneEdge> edges{edge("a", "c", around)};
  apply_patterns(edges, nodes);
  EXPECT_EQ(edges[0].points.front().second, 60);
  EXPECT_GT(edges[0].points.size(), 2u);
  // Without the box between, the five-point route gives way to the channel.
  std::vector<SceneNode> two{nodes[0], nodes[2]};
  std::vector<SceneEdge> long_way{edge("a", "c", {{100, 20}, {120, 20}, {120, 90}, {280, 90}, {280, 30}, {300, 30}})};
  apply_patterns(long_way, two);
  EXPECT_EQ(long_way[0].points, (Route{{100, 30}, {300, 30}}));
}

// No rule makes a route run through a box it did not cross before: here
// every shortcut of the back-tracking route over the blocker would.
TEST(Patterns, NoShortcutThroughAThirdBox) {
  std::vector<SceneNode> nodes{box("f", 0, 0, 100, 50), box("t", 300, 0, 100, 50), box("wall", 150, -20, 40, 200)};
  Route over{{100, 25}, {120, 25}, {120, -60}, {270, -60}, {270, 25}, {260, 25}, {300, 25}};
  std::vector<SceneEdge> edges{edge("f", "t", over)};
  apply_patterns(edges, nodes);
  const Aabb wall = Aabb::from_rect(150, -20, 40, 200);
  const Route& r = edges[0].points;
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    EXPECT_FALSE(segment_hits_aabb(wall, r[i].first, r[i].second, r[i + 1].first, r[i + 1].second)) << i;
}

TEST(Patterns, CorridorTracksSpreadOnlyOverlappingRuns) {
  NodeMap none;
  std::vector<SceneEdge> edges{edge("a", "b", {{0, 0}, {0, 100}, {200, 100}, {200, 200}}),
                               edge("c", "d", {{50, 0}, {50, 104}, {300, 104}, {300, 200}}),
                               edge("e", "f", {{400, 0}, {400, 102}, {500, 102}, {500, 200}})};
  assign_corridor_tracks(edges, none);
  EXPECT_EQ(edges[0].points[1].second, 93);
  EXPECT_EQ(edges[1].points[1].second, 107);
  EXPECT_EQ(edges[2].points[1].second, 102);  // overlaps no other run: stays
  std::vector<SceneEdge> apart{edge("a", "b", {{0, 0}, {0, 100}, {200, 100}, {200, 0}}),
                               edge("c", "d", {{0, 50}, {0, 110}, {200, 110}, {200, 50}})};
  assign_corridor_tracks(apart, none);
  EXPECT_EQ(apart[0].points[1].second, 100);
  EXPECT_EQ(apart[1].points[1].second, 110);
}

TEST(Patterns, TracksKeepRouteEndsOnTheirSides) {
  // Both runs start their routes: one on an east side (may slide along it),
  // one on a south side (must not leave it).
  std::vector<SceneNode> nodes{box("a", -100, 80, 100, 40), box("b", 0, 50, 100, 52)};
  std::vector<SceneEdge> edges{edge("a", "x", {{0, 100}, {300, 100}, {300, 300}}),
                               edge("b", "y", {{50, 102}, {250, 102}, {250, 300}})};
  assign_corridor_tracks(edges, map_of(nodes));
  EXPECT_EQ(edges[0].points[0].second, 93);
  EXPECT_EQ(edges[1].points[0].second, 102);
}

// Vertical runs are spread like horizontal ones, turned a quarter: a run
// that ends its route slides along the north or south side it ends on; a
// run that would have to cross a box stays.
TEST(Patterns, SharedVerticalTracksAreSeparated) {
  std::vector<SceneNode> nodes{box("a", 0, 0, 100, 40), box("b", 0, 300, 100, 40), box("c", 200, 0, 100, 40),
                               box("d", 200, 300, 100, 40)};
  std::vector<SceneEdge> edges{edge("a", "b", {{50, 40}, {50, 300}}),
                               edge("c", "d", {{250, 40}, {250, 100}, {50, 100}, {50, 200}, {250, 200}, {250, 300}})};
  separate_shared_runs(edges, nodes);
  EXPECT_EQ(edges[0].points, (Route{{43, 40}, {43, 300}}));
  EXPECT_EQ(edges[1].points[2].first, 57);
  EXPECT_EQ(edges[1].points[3].first, 57);
  EXPECT_EQ(edges[1].points.front(), (Point{250, 40}));
  EXPECT_EQ(edges[1].points.back(), (Point{250, 300}));

  // A box right of the shared track: moving the inner run right would cross it.
  nodes.push_back(box("wall", 52, 120, 40, 60));
  std::vector<SceneEdge> blocked{edge("a", "b", {{50, 40}, {50, 300}}),
                                 edge("c", "d", {{250, 40}, {250, 100}, {50, 100}, {50, 200}, {250, 200}, {250, 300}})};
  separate_shared_runs(blocked, nodes);
  EXPECT_EQ(blocked[1].points[2].first, 50);
}

// Where the even tracks are blocked on both sides, a run still on a shared
// track steps to the nearest free one a few pixels aside.
TEST(Patterns, ARunStillOnASharedTrackIsNudgedAside) {
  std::vector<SceneNode> nodes{box("a", 0, 0, 100, 40),     box("b", 0, 300, 100, 40),   box("c", 200, 0, 100, 40),
                               box("d", 200, 300, 100, 40), box("left", 38, 120, 8, 60), box("right", 56, 120, 36, 60)};
  std::vector<SceneEdge> edges{edge("a", "b", {{50, 40}, {50, 300}}),
                               edge("c", "d", {{250, 40}, {250, 100}, {50, 100}, {50, 200}, {250, 200}, {250, 300}})};
  separate_shared_runs(edges, nodes);
  EXPECT_EQ(edges[0].points, (Route{{50, 40}, {50, 300}}));
  EXPECT_EQ(edges[1].points[2].first, 55);
  EXPECT_EQ(edges[1].points[3].first, 55);
}

// A straight route with a point in the middle of its run moves as one run:
// no jog where the point was.
TEST(Patterns, AStraightRunSplitByAPointMovesAsOne) {
  std::vector<SceneNode> nodes{box("a", -40, 30, 40, 40), box("b", 200, 30, 40, 40), box("c", 60, -100, 40, 40),
                               box("d", 160, 100, 40, 40)};
  std::vector<SceneEdge> edges{edge("a", "b", {{0, 50}, {60, 50}, {200, 50}}),
                               edge("c", "d", {{80, -60}, {80, 50}, {180, 50}, {180, 100}})};
  separate_shared_runs(edges, nodes);
  ASSERT_EQ(edges[0].points.size(), 2u);
  EXPECT_EQ(edges[0].points[0].second, edges[0].points[1].second);
  EXPECT_NE(edges[0].points[0].second, edges[1].points[1].second);
}

// Two routes share a track squeezed between the bottom of one tall box
// (left) and the top of another (right): moving up crosses the one, moving
// down the other, all the way. The second route's run moves in two parts,
// down on the left and up on the right, with a step between the boxes.
TEST(Patterns, ARunSqueezedBetweenTwoBoxesMovesInTwoParts) {
  const std::vector<SceneNode> nodes{
      box("a", -200, 300, 100, 60),  box("b", 1000, 300, 100, 60),  box("c", -350, 300, 100, 60),
      box("d", 1150, 300, 100, 60),  box("up", -1000, -3000, 1400, 3096), box("down", 500, 104, 400, 2896)};
  std::vector<SceneEdge> edges{edge("a", "b", {{-150, 300}, {-150, 100}, {1050, 100}, {1050, 300}}),
                               edge("c", "d", {{-300, 300}, {-300, 100}, {1200, 100}, {1200, 300}})};
  separate_shared_runs(edges, nodes);
  EXPECT_EQ(test_support::coincident_runs(edges), 0u);
  EXPECT_EQ(edges[0].points, (Route{{-150, 300}, {-150, 100}, {1050, 100}, {1050, 300}}));
  EXPECT_EQ(edges[1].points, (Route{{-300, 300}, {-300, 105}, {450, 105}, {450, 95}, {1200, 95}, {1200, 300}}));
}

TEST(Patterns, ArrowFansSpreadAlongTheSideInASortedOrder) {
  std::vector<SceneNode> nodes{box("t", 100, 0, 80, 100)};
  std::vector<SceneEdge> edges{edge("a", "t", {{0, 60}, {100, 60}}), edge("b", "t", {{0, 10}, {50, 10}, {50, 20}, {100, 20}}),
                               edge("c", "t", {{0, 90}, {100, 90}})};
  spread_arrow_fans(edges, map_of(nodes));
  EXPECT_EQ(edges[1].points.back(), (Point{100, 33}));
  EXPECT_EQ(edges[0].points.back(), (Point{100, 50}));
  EXPECT_EQ(edges[2].points.back(), (Point{100, 67}));
  // A two-point route keeps its other end and gains a jog.
  EXPECT_EQ(edges[0].points.front(), (Point{0, 60}));
  EXPECT_EQ(edges[0].points, (Route{{0, 60}, {50, 60}, {50, 50}, {100, 50}}));
  std::vector<SceneNode> small{box("t", 100, 0, 80, 30)};
  std::vector<SceneEdge> short_side{edge("a", "t", {{0, 5}, {100, 5}}), edge("b", "t", {{0, 25}, {100, 25}})};
  spread_arrow_fans(short_side, map_of(small));
  EXPECT_EQ(short_side[0].points.back(), (Point{100, 5}));
}

TEST(Patterns, AnArrowFanSlotThatWouldCrossAForeignBoxIsGivenUp) {
  std::vector<SceneNode> nodes{box("t", 100, 0, 80, 100), box("a", -40, 40, 40, 40), box("c", -40, 80, 40, 20),
                               box("wall", 60, 30, 20, 10)};
  std::vector<SceneEdge> edges{edge("a", "t", {{0, 60}, {100, 60}}), edge("c", "t", {{0, 90}, {100, 90}})};
  const BoxIndex boxes(nodes);
  spread_arrow_fans(edges, map_of(nodes), &boxes);
  // The upper slot (y 38.7) runs through the wall: that end stays at y 60;
  // the lower slot (y 61.3) is free.
  EXPECT_EQ(edges[0].points, (Route{{0, 60}, {100, 60}}));
  EXPECT_NEAR(edges[1].points.back().second, 61.33, 0.01);
}

// Looking the chips up in an index gives the routes of the plain loop over
// every chip, on a generated tangle of labelled routes.
TEST(Patterns, IndexedChipLiftMatchesThePlainLoop) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(0, 1200);
  std::vector<SceneNode> nodes;
  std::vector<SceneEdge> edges;
  for (int k = 0; k < 120; ++k) {
    const double x = coord(rng), y = coord(rng);
    nodes.push_back(box("n" + std::to_string(k), x, y, 60, 30));
  }
  for (int k = 0; k < 200; ++k) {
    const SceneNode& a = nodes[static_cast<std::size_t>(k) % nodes.size()];
    const SceneNode& b = nodes[static_cast<std::size_t>(k * 7 + 3) % nodes.size()];
    const double mid_y = coord(rng);
    SceneEdge e = edge(a.id, b.id, {{a.x + a.w, a.y + 15}, {a.x + a.w + 20, a.y + 15}, {a.x + a.w + 20, mid_y},
                                    {b.x - 20, mid_y}, {b.x - 20, b.y + 15}, {b.x, b.y + 15}});
    e.label = "label " + std::to_string(k);
    e.label_x = coord(rng);
    e.label_y = coord(rng);
    edges.push_back(std::move(e));
  }
  const NodeMap map = map_of(nodes);
  const BoxIndex boxes(nodes);
  std::vector<SceneEdge> plain = edges;
  std::vector<std::optional<Aabb>> chips;
  for (const SceneEdge& e : plain) chips.push_back(label_chip(e));
  std::size_t moved = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    for (std::size_t c = 0; c < chips.size(); ++c)
      if (c != i && chips[c] && plain[i].points.size() >= 2) moved += lift_off_chip(plain[i], *chips[c], map, &boxes);
  ASSERT_GT(moved, 10u);
  lift_runs_off_labels(edges, map, &boxes);
  for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].points, plain[i].points) << edges[i].id;
}

TEST(Patterns, RunsMoveOffOtherLabels) {
  NodeMap none;
  SceneEdge labelled = edge("p", "q", {});
  labelled.label = "x";
  // A chip spanning y 90 to 118: the label box starts 8.5 above the
  // baseline and is 12 high, grown by 8.
  labelled.label_x = 90;
  labelled.label_y = 106.5;
  std::vector<SceneEdge> edges{edge("a", "b", {{0, 100}, {200, 100}}), labelled};
  auto chip = label_chip(edges[1]);
  ASSERT_TRUE(chip);
  lift_runs_off_labels(edges, none);
  EXPECT_EQ(edges[0].points, (Route{{0, 84}, {200, 84}}));
  // A U-shaped route may move its bottom up (shorter) but not down (longer by 32).
  std::vector<SceneEdge> u{edge("a", "b", {{0, 0}, {0, 100}, {200, 100}, {200, 0}}), labelled};
  lift_runs_off_labels(u, none);
  EXPECT_EQ(u[0].points[1].second, 84);
}

}  // namespace
}  // namespace borvane::scene::patterns
