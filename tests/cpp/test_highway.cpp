// Highway routing: chains, lanes, ports, relation texts, the sibling and
// highway builders, channels, and the routed edges of the nested view.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "element_support.hpp"
#include "model_generator.hpp"
#include "scene/geom/collision.hpp"
#include "scene/lib.hpp"
#include "scene/text/text_metrics.hpp"
#include "scene/nested/model_maps.hpp"
#include "scene/nested/trunk_notes.hpp"
#include "scene/route/highway.hpp"
#include "scene_support.hpp"

namespace borvane::scene::highway {
namespace {

using domain::Element;
using domain::Relationship;

using test_support::scene_box;

// Builds a relationship from an id, its two ends and an optional description. Every other field
// keeps its default.
Relationship rel(std::string id, std::string from, std::string to, std::optional<std::string> description = {}) {
  Relationship r;
  r.id = std::move(id);
  r.from_id = std::move(from);
  r.to_id = std::move(to);
  r.description = std::move(description);
  return r;
}

using testing::element;

TEST(HighwayText, RelationKindsAndTexts) {
  struct Case {
    std::optional<std::string> description;
    EdgeKind kind;
    std::string text;
  };
  // No description gives a plain association with the text "uses". A description that names a kind
  // gets the kind's stereotype. A longer one is kept after the stereotype and shortened with
  // "...", as in the implements case.
  const Case cases[] = {
      {std::nullopt, EdgeKind::Assoc, "uses"},
      {"Extends", EdgeKind::Extends, "\u00ABextends\u00BB"},
      {"implements the port contract", EdgeKind::Implements, "\u00ABimplements\u00BB implements the port..."},
      {"Aggregates orders", EdgeKind::Aggregation, "\u00ABaggregation\u00BB Aggregates orders"},
      {"Inherits from Base", EdgeKind::Extends, "\u00ABextends\u00BB Inherits from Base"},
      {"is composed of parts", EdgeKind::Composition, "\u00ABcomposition\u00BB is composed of parts"},
  };
  for (const Case& c : cases) {
    Relation r = relation_of(c.description);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
  // Surrounding spaces are trimmed and the result is capped at 18 characters: "Web Application"
  // (15) plus "..." (3).
  EXPECT_EQ(edge_caption("  Web Application Frontend ", 18), "Web Application...");
}

TEST(HighwayChains, UpToTheAncestorOrTheVirtualRoot) {
  ParentMap parents{{"k", "c"}, {"c", "s"}};
  // The chain runs from the node up through its parents and stops below the ancestor: `k` to `c`
  // to `s` gives {k, c}.
  EXPECT_EQ(*chain_under_lca("k", "s", parents), (std::vector<std::string_view>{"k", "c"}));
  // A node that is itself the ancestor gives a chain of just that node.
  EXPECT_EQ(*chain_under_lca("s", "s", parents), (std::vector<std::string_view>{"s"}));
  // Below the virtual root the chain runs to the top-level node, here `s`.
  EXPECT_EQ(*chain_under_lca("k", kVirtualRoot, parents), (std::vector<std::string_view>{"k", "c", "s"}));
  // An ancestor that is never reached gives no chain.
  EXPECT_FALSE(chain_under_lca("k", "elsewhere", parents));
}

TEST(HighwayPolyline, CleanAndAppend) {
  // The middle point of three on one vertical line is dropped.
  EXPECT_EQ(clean_polyline(std::vector<Point>{{0, 0}, {0, 10}, {0, 20}, {10, 20}}),
            (std::vector<Point>{{0, 0}, {0, 20}, {10, 20}}));
  // The overshoot to (10,0) and the turn back to (5,0) lie on one horizontal line, so (10,0) is
  // dropped.
  EXPECT_EQ(clean_polyline(std::vector<Point>{{0, 0}, {10, 0}, {5, 0}, {5, 8}}),
            (std::vector<Point>{{0, 0}, {5, 0}, {5, 8}}));
  std::vector<Point> route{{0, 0}, {10, 0}};
  // The appended start is 0.5 from the route's end and the route grows by one point only. In the
  // next call the start is 0.75 away and both points are added.
  append_poly(route, std::vector<Point>{{10.5, 0}, {10.5, 5}});
  EXPECT_EQ(route.size(), 3u);
  append_poly(route, std::vector<Point>{{11.25, 5}, {20, 5}});
  EXPECT_EQ(route.size(), 5u);
}

TEST(HighwayChannel, MiddleOfTheGapShiftedByLanes) {
  SceneNode upper = scene_box("a", ElementKind::Container, 0, 0, 200, 100);
  SceneNode lower = scene_box("b", ElementKind::Container, 0, 140, 200, 100);
  // Returns the y of the channel's second point for a lower box `b` and a lane. The gap between
  // `upper` (bottom 100) and `lower` (top 140) has its middle at 120.
  auto y_of = [&](const SceneNode& b, std::size_t lane) { return channel_between(upper, b, lane, 50, 100, 150, b.y)[1].second; };
  EXPECT_EQ(y_of(lower, 0), 120);
  // Lane 1 moves the channel 14 down and lane 2 moves it 14 up.
  EXPECT_EQ(y_of(lower, 1), 134);
  EXPECT_EQ(y_of(lower, 2), 106);
  // The gap from 100 to 102 gives 104 rather than its middle, 101.
  EXPECT_EQ(y_of(scene_box("b", ElementKind::Container, 0, 102, 200, 100), 0), 104);  // narrower than 8
  SceneNode overlapping = scene_box("b", ElementKind::Container, 50, 50, 200, 100);
  // When the boxes overlap vertically the channel sits midway between upper's bottom (100) and the
  // other box's top (50), at 75.
  EXPECT_EQ(channel_between(upper, overlapping, 0, 0, 0, 300, 300)[1].second, 75);
}

// Two sibling boxes with a third between them, and the router on one level.
struct Siblings {
  std::vector<SceneNode> nodes{scene_box("p", ElementKind::SoftwareSystem, 0, 0, 900, 400, std::nullopt, true),
                               scene_box("a", ElementKind::Container, 40, 100, 150, 80, "p"),
                               scene_box("b", ElementKind::Container, 600, 100, 150, 80, "p")};
  NodeMap map;
  PortLists ports;
  TakenPorts taken;
  Siblings() {
    for (const SceneNode& n : nodes) {
      map.emplace(n.id, &n);
      std::vector<Port> list;
      for (PortSide side : {PortSide::North, PortSide::East, PortSide::South, PortSide::West})
        for (Port& p : allocate_side_ports(n.id, side, 4, n.x, n.y, n.w, n.h)) list.push_back(std::move(p));
      ports[n.id] = std::move(list);
    }
  }
};

TEST(HighwaySiblings, LanesMoveTheLongestSegment) {
  Siblings s;
  auto route = [&](std::size_t lane) {
    // A fresh set of taken ports for each route, so lanes never compete for the same ports.
    TakenPorts taken;
    RouteContext ctx{s.map, s.ports, s.nodes, taken, lane, "p"};
    return route_siblings("a", "b", "p", ctx)->points;
  };
  std::vector<Point> base = route(0);
  ASSERT_GE(base.size(), 2u);
  // a spans x from 40 to 190, so the route leaves its east side at 190.
  EXPECT_EQ(base.front().first, 190);  // east side of a
  EXPECT_EQ(base.back().first, 600);   // west side of b
  std::vector<Point> one = route(1), two = route(2);
  auto level = [](const std::vector<Point>& pts) {
    // The y of the longest horizontal segment.
    double best = -1, y = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      if (pts[i].second == pts[i + 1].second && std::abs(pts[i + 1].first - pts[i].first) > best) {
        best = std::abs(pts[i + 1].first - pts[i].first);
        y = pts[i].second;
      }
    return y;
  };
  // Lanes move the longest horizontal run 12 down for lane 1 and 12 up for lane 2, not the 14 used
  // by the channel test.
  EXPECT_EQ(level(one), level(base) + 12);
  EXPECT_EQ(level(two), level(base) - 12);
}

// The nested view's edges for a small model.
std::vector<SceneEdge> edges_of(const std::vector<Element>& elements, const std::vector<Relationship>& rels) {
  // The whole model is shown in `ViewMode::All`, with the two optional arguments left empty.
  return build_scene(elements, rels, std::nullopt, std::nullopt, ViewMode::All).edges;
}

TEST(HighwayEdges, RelationshipsAcrossTopLevelTreesAreDrawn) {
  std::vector<Element> elements{element("user", ElementKind::Person), element("shop", ElementKind::SoftwareSystem),
                                element("bank", ElementKind::External), element("web", ElementKind::Container, "shop"),
                                element("api", ElementKind::Container, "shop"),
                                element("wk", ElementKind::Component, "web"), element("ak", ElementKind::Component, "api"),
                                element("W", ElementKind::Code, "wk"), element("A", ElementKind::Code, "ak")};
  // A self relationship is included to check that it is not drawn.
  std::vector<Relationship> rels{rel("r1", "user", "shop", "buys"), rel("r2", "shop", "bank", "pays"),
                                 rel("r3", "W", "A", "calls"), rel("self", "A", "A")};
  std::vector<SceneEdge> edges = edges_of(elements, rels);
  std::map<std::string, SceneEdge> by_id;
  for (const SceneEdge& e : edges) by_id.emplace(e.id, e);
  EXPECT_TRUE(by_id.contains("r1"));
  EXPECT_TRUE(by_id.contains("r2"));
  EXPECT_TRUE(by_id.contains("r3"));  // code to code between two containers
  EXPECT_FALSE(by_id.contains("self"));
  // The label is "from → to", then the description on a second line.
  EXPECT_EQ(by_id["r1"].label, "user \u2192 shop\nbuys");
}

TEST(HighwayEdges, TheCrossingAvoidsABoxStandingBetween) {
  // Three systems in a row; code in the first talks to code in the third.
  std::vector<Element> elements{element("s1", ElementKind::SoftwareSystem), element("s2", ElementKind::SoftwareSystem),
                                element("s3", ElementKind::SoftwareSystem), element("c1", ElementKind::Container, "s1"),
                                element("c3", ElementKind::Container, "s3"), element("x1", ElementKind::Code, "c1"),
                                element("x3", ElementKind::Code, "c3")};
  SceneGraph g = build_scene(elements, std::vector<Relationship>{rel("r", "x1", "x3")}, std::nullopt, std::nullopt,
                             ViewMode::All);
  const SceneNode* middle = nullptr;
  for (const SceneNode& n : g.nodes)
    if (n.id == "s2") middle = &n;
  ASSERT_EQ(g.edges.size(), 1u);
  // If `s2` is not among the nodes, `middle` stays null.
  Aabb box = Aabb::from_rect(middle->x, middle->y, middle->w, middle->h);
  const auto& pts = g.edges[0].points;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    EXPECT_FALSE(segment_hits_aabb(box, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second))
        << "segment " << i << " runs through s2";
}

// True when the point lies on one of the four sides within 0.01, inside that side's extent.
bool on_border(const SceneNode& n, Point p) {
  const double l = n.x, t = n.y, r = n.x + n.w, b = n.y + n.h;
  bool vertical_side = (std::abs(p.first - l) < 0.01 || std::abs(p.first - r) < 0.01) && p.second >= t - 0.01 &&
                       p.second <= b + 0.01;
  bool horizontal_side = (std::abs(p.second - t) < 0.01 || std::abs(p.second - b) < 0.01) && p.first >= l - 0.01 &&
                         p.first <= r + 0.01;
  return vertical_side || horizontal_side;
}

class HighwayProperties : public ::testing::TestWithParam<std::size_t> {};

// Whether a segment of the route runs through the box (shrunk by 0.5, so
// running along its border does not count).
bool runs_through(const SceneEdge& e, const SceneNode& n) {
  // Shrinking by 0.5 on each side means a segment running along the border is not counted as
  // passing through.
  const Aabb box = Aabb::from_rect(n.x + 0.5, n.y + 0.5, n.w - 1, n.h - 1);
  for (std::size_t i = 0; i + 1 < e.points.size(); ++i)
    if (segment_hits_aabb(box, e.points[i].first, e.points[i].second, e.points[i + 1].first, e.points[i + 1].second))
      return true;
  return false;
}

// Every relationship between two different drawn boxes is an orthogonal
// route from the source's border to the target's that runs through no box
// other than its ends and their ancestors; no two labels overlap; port ids
// are unique.
TEST_P(HighwayProperties, EveryRelationshipIsAnOrthogonalBorderToBorderRoute) {
  // Generates a nested model with the element count as the first argument. The test needs at least
  // one relationship.
  bench::GeneratedModel m = bench::generate_nested_model(GetParam(), GetParam() + 7);
  // The added self relationship must not be drawn, so the expected count below includes only
  // relationships with distinct ends.
  m.relationships.push_back(rel("self", m.relationships[0].from_id, m.relationships[0].from_id));
  SceneGraph g = build_scene(m.elements, m.relationships, std::nullopt, std::nullopt, ViewMode::All);
  std::map<std::string, const SceneNode*> nodes;
  for (const SceneNode& n : g.nodes) nodes.emplace(n.id, &n);
  std::size_t expected = 0;
  for (const Relationship& r : m.relationships) expected += r.from_id != r.to_id ? 1 : 0;
  EXPECT_EQ(g.edges.size(), expected);
  for (const SceneEdge& e : g.edges) {
    ASSERT_GE(e.points.size(), 2u) << e.id;
    EXPECT_TRUE(on_border(*nodes.at(e.from), e.points.front())) << e.id;
    EXPECT_TRUE(on_border(*nodes.at(e.to), e.points.back())) << e.id;
    for (std::size_t i = 0; i + 1 < e.points.size(); ++i)
      EXPECT_TRUE(e.points[i].first == e.points[i + 1].first || e.points[i].second == e.points[i + 1].second)
          << e.id << " segment " << i;
    std::set<std::string_view> own;
    // Collects both ends and all their ancestors. The walk stops when a node is already in the
    // set, which also ends it at an ancestor the two ends share.
    for (const std::string* id : {&e.from, &e.to})
      for (const SceneNode* n = nodes.at(*id); n && own.insert(n->id).second;)
        n = n->parent_id && nodes.contains(*n->parent_id) ? nodes.at(*n->parent_id) : nullptr;
    for (const SceneNode& n : g.nodes)
      EXPECT_TRUE(own.contains(n.id) || !runs_through(e, n)) << e.id << " runs through " << n.id;
  }
  for (std::size_t i = 0; i < g.edges.size(); ++i) {
    const SceneEdge& a = g.edges[i];
    for (std::size_t j = i + 1; j < g.edges.size(); ++j) {
      const SceneEdge& b = g.edges[j];
      // Labels may touch but not strictly overlap.
      EXPECT_FALSE(strictly_overlaps(text_aabb(a.label_x, a.label_y, kEdgeLabelFont, a.label),
                                     text_aabb(b.label_x, b.label_y, kEdgeLabelFont, b.label)))
          << a.id << " and " << b.id;
    }
  }
  std::set<std::string> ids;
  for (const ScenePort& p : g.ports) EXPECT_TRUE(ids.insert(p.id).second) << p.id;
}

// Each size names its instance, as in "40_elements".
INSTANTIATE_TEST_SUITE_P(GeneratedModels, HighwayProperties, ::testing::Values(40, 120, 300),
                         [](const auto& info) { return std::to_string(info.param) + "_elements"; });

}  // namespace
}  // namespace borvane::scene::highway

namespace borvane::scene::nested {
namespace {

// Builds an edge with an id, its ends, its route points and an optional label. Ports and label
// position keep their defaults.
SceneEdge edge_at(std::string id, std::string from, std::string to, std::vector<Point> points, std::string label = "") {
  SceneEdge e;
  e.id = std::move(id);
  e.from = std::move(from);
  e.to = std::move(to);
  e.points = std::move(points);
  e.label = std::move(label);
  return e;
}

TEST(ScenePorts, OnePortPerNodeAndPositionWithUniqueIds) {
  std::vector<SceneEdge> edges{edge_at("e1", "web", "api", {{0, 0}, {0, 50}}),
                               edge_at("e2", "web", "db", {{0.2, 0.1}, {80, 0}}),
                               edge_at("e3", "web", "api", {{5, 5}})};
  // e1 starts at port `web:s:0`, and its end at `api` has no port.
  edges[0].from_port = "web:s:0";
  edges[1].to_port = "db:w:0";
  // e2 reuses `web:s:0` at (30,0), a different position, so it needs a distinct id. e3 has a
  // single point and contributes no port, which is why four are expected.
  edges[1].from_port = "web:s:0";  // the same id at a second position
  edges[1].points[0] = {30, 0};
  std::vector<ScenePort> ports = ports_from_edge_ends(edges);
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[0].id, "web:s:0");
  // The end without a port gets a `tip` id with a running number.
  EXPECT_EQ(ports[1].id, "api:tip:1");
  // A reused id at a second position keeps its name and gains a `tip` suffix.
  EXPECT_EQ(ports[2].id, "web:s:0:tip:2");
  EXPECT_EQ(ports[3].id, "db:w:0");
  // e2's start is now within half a unit of e1's start under the same id, so the two become one
  // port.
  edges[1].points[0] = {0.2, 0.1};  // within half a unit of e1's start: shared
  EXPECT_EQ(ports_from_edge_ends(edges).size(), 3u);
}

TEST(TrunkNotes, NotesAtTheSameSpotStack) {
  std::vector<SceneNode> nodes;
  // With no nodes and no parents, every edge counts as a trunk.
  ParentMap parents;  // no containers: every edge is a trunk
  std::vector<SceneEdge> edges{edge_at("a", "x", "y", {{0, 100}, {300, 100}}, "first"),
                               edge_at("b", "x", "y", {{0, 100}, {300, 100}}, "second\nline"),
                               edge_at("c", "x", "y", {{0, 100}, {300, 100}}, "third")};
  place_magistral_onramp_notes(edges, nodes, parents);
  // The note is centred on the segment's middle x (150) and starts 14 above its y (86).
  EXPECT_EQ(edges[0].label_x, 150);
  EXPECT_EQ(edges[0].label_y, 86);
  // Each lower note moves to the upper note's y plus 12 per upper line plus 22: 86 + 12 + 22 = 120
  // below the one-line note.
  EXPECT_EQ(edges[1].label_y, 86 + 12 + 22);
  // 120 + 24 + 22 = 166, since the second note has two lines.
  EXPECT_EQ(edges[2].label_y, 86 + 12 + 22 + 24 + 22);
}

TEST(TrunkNotes, NoteBoxesCountCharactersAndLines) {
  // 5.6 per character of the longest line (é is one) plus 12; 12 per line plus 4.
  EXPECT_EQ(note_box("ab\n\xc3\xa9", 100, 50), (Aabb{96, 39, 100 + 5.6 * 2 + 12, 39 + 24 + 4}));
  // An empty label counts as one line with no characters: left -4, top 0, right 12, bottom 16.
  EXPECT_EQ(note_box("", 0, 11), (Aabb{-4, 0, 12, 16}));
}

// The spreading of notes exactly as described: every pair of every pass.
void spread_notes_plainly(std::vector<SceneEdge>& edges) {
  struct Box {
    double left, top, right, bottom;
  };
  // Counts bytes, not characters. That matches `note_box` only for ASCII labels, and every random
  // label below is ASCII.
  const auto box_of = [](const SceneEdge& e) {
    std::size_t lines = 1, longest = 0, current = 0;
    for (char c : e.label) {
      if (c == '\n') {
        ++lines;
        current = 0;
      } else {
        longest = std::max(longest, ++current);
      }
    }
    return std::pair{Box{e.label_x - 4, e.label_y - 11, e.label_x + 5.6 * static_cast<double>(longest) + 12,
                         e.label_y - 11 + 12.0 * static_cast<double>(lines) + 4},
                     lines};
  };
  std::vector<SceneEdge*> notes;
  for (SceneEdge& e : edges) notes.push_back(&e);
  // Sorts notes by y, with ties broken by id, so pairs are visited top to bottom.
  const auto sort = [&] {
    std::sort(notes.begin(), notes.end(), [](const SceneEdge* a, const SceneEdge* b) {
      return a->label_y != b->label_y ? a->label_y < b->label_y : a->id < b->id;
    });
  };
  sort();
  // At most 64 passes. Each pass checks every pair again after the previous pass's moves.
  for (int pass = 0; pass < 64; ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < notes.size(); ++i)
      for (std::size_t j = i + 1; j < notes.size(); ++j) {
        auto [a, la] = box_of(*notes[i]);
        auto [b, lb] = box_of(*notes[j]);
        // A pair interacts when the horizontal gap is under 4 and the vertical gap under 8.
        if (!(a.left - 4 < b.right && a.right > b.left - 4 && a.top - 4 < b.bottom + 4 && b.top - 4 < a.bottom + 4))
          continue;
        // At equal y, the note later in sorted order is the one moved down.
        const bool b_lower = notes[j]->label_y >= notes[i]->label_y;
        SceneEdge* lower = b_lower ? notes[j] : notes[i];
        // The lower note needs the upper note's y plus 12 per upper line plus 22, for example 86 +
        // 12 + 22 = 120 below a one-line note at 86.
        const double wanted = (b_lower ? notes[i]->label_y : notes[j]->label_y) + 12.0 * static_cast<double>(b_lower ? la : lb) + 22;
        // A move smaller than 0.5 is ignored, so near-equal positions do not keep the loop
        // running.
        if (wanted > lower->label_y + 0.5) {
          lower->label_y = wanted;
          moved = true;
        }
      }
    // A pass with no move means every pair is settled.
    if (!moved) break;
    sort();
  }
}

// Notes spread as the plain pairwise passes spread them, on crowds of notes
// at random places (many overlapping, many apart).
TEST(TrunkNotes, SpreadingMatchesThePlainPairwisePasses) {
  // A fixed seed makes every round repeatable.
  bench::Lcg rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<SceneEdge> edges;
    const std::size_t count = rng.between(2, 120);
    const double spread = static_cast<double>(rng.between(50, 3000));
    for (std::size_t k = 0; k < count; ++k) {
      const double x = rng.unit() * spread, y = rng.unit() * spread;
      edges.push_back(edge_at("e" + std::to_string(k), "x", "y", {{x, y}, {x + 40 + rng.unit() * 300, y}},
                              rng.between(0, 2) == 0 ? "two\nlines" : "a longer note " + std::to_string(k)));
    }
    std::vector<SceneEdge> plain = edges;
    // No nodes and no parents, so every edge is a trunk and each note is spread.
    place_magistral_onramp_notes(edges, {}, {});
    for (SceneEdge& e : plain) {  // each route is one segment: the note starts 14 above its middle
      e.label_x = (e.points[0].first + e.points[1].first) / 2;
      e.label_y = e.points[0].second - 14;
    }
    spread_notes_plainly(plain);
    for (std::size_t k = 0; k < edges.size(); ++k) {
      EXPECT_EQ(edges[k].label_x, plain[k].label_x) << "round " << round;
      // Exact equality of both coordinates: the optimised spreading must make the same moves as
      // the plain passes.
      EXPECT_EQ(edges[k].label_y, plain[k].label_y) << "round " << round;
    }
  }
}

TEST(TrunkNotes, WhichEdgesAreTrunks) {
  std::vector<SceneNode> nodes;
  auto add = [&](std::string id, ElementKind kind, std::optional<std::string> parent, bool group) {
    SceneNode n;
    n.id = id;
    n.kind = kind;
    n.parent_id = parent;
    n.group = group;
    nodes.push_back(n);
  };
  add("s", ElementKind::SoftwareSystem, std::nullopt, true);
  add("A", ElementKind::Container, "s", true);
  add("B", ElementKind::Container, "s", true);
  add("a1", ElementKind::Component, "A", false);
  add("a2", ElementKind::Component, "A", false);
  add("b1", ElementKind::Component, "B", false);
  ParentMap parents{{"A", "s"}, {"B", "s"}, {"a1", "A"}, {"a2", "A"}, {"b1", "B"}};
  // Two components of the same container are not a trunk.
  EXPECT_FALSE(is_magistral_edge("a1", "a2", nodes, parents));
  // Two containers of one system are a trunk.
  EXPECT_TRUE(is_magistral_edge("A", "B", nodes, parents));
  // Components in different containers are a trunk.
  EXPECT_TRUE(is_magistral_edge("a1", "b1", nodes, parents));
  // All at once, the same answers.
  std::vector<SceneEdge> edges{edge_at("1", "a1", "a2", {}, ""), edge_at("2", "A", "B", {}, ""),
                               edge_at("3", "a1", "b1", {}, "")};
  // The batch form returns one flag per edge, in edge order.
  EXPECT_EQ(magistral_edges(edges, nodes, parents), (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace borvane::scene::nested

namespace borvane::scene::highway {
namespace {

// Two containers side by side in a system: their rails lie on the same side
// of both, so a rail route would run back through one of them. They are
// joined among their siblings instead.
TEST(HighwayEdges, SideBySideFramesDoNotUseRails) {
  std::vector<SceneNode> nodes{scene_box("s", ElementKind::SoftwareSystem, 0, 0, 1200, 500, std::nullopt, true),
                               scene_box("a", ElementKind::Container, 100, 100, 300, 200, "s", true),
                               scene_box("b", ElementKind::Container, 700, 120, 300, 200, "s", true)};
  // Both containers sit one level below the system.
  nodes[1].depth = nodes[2].depth = 1;
  ParentMap parents{{"a", "s"}, {"b", "s"}};
  std::vector<Relationship> rels{rel("r", "a", "b")};
  // Every pair of nodes is given `s` as its common ancestor.
  auto common = [](std::string_view, std::string_view) { return std::optional<std::string_view>("s"); };
  HighwayEdges routed = route_all_highway(nodes, rels, parents, common);
  ASSERT_EQ(routed.edges.size(), 1u);
  const auto& pts = routed.edges[0].points;
  for (const SceneNode& n : {nodes[1], nodes[2]}) {
    // Shrunk by 4 on each side, so a route touching a border does not count as passing through.
    Aabb inside = Aabb::from_rect(n.x + 4, n.y + 4, n.w - 8, n.h - 8);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      EXPECT_FALSE(segment_hits_aabb(inside, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second))
          << "segment " << i << " runs through " << n.id;
  }
  // a spans x from 100 to 400, so leaving at x 400 means its east side.
  EXPECT_EQ(pts.front().first, 400);  // leaves a on its east side, facing b
}

}  // namespace
}  // namespace borvane::scene::highway
