// The nested all-layers layout: packing, focus wrapping, ordering, the
// top-level arrangement, normalisation, parent cycles, and properties of
// the layout of generated models.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "element_support.hpp"
#include "model_generator.hpp"
#include "team_model_generator.hpp"
#include "scene/nested/build_cell.hpp"
#include "scene/nested/flatten.hpp"
#include "scene/nested/matryoshka.hpp"
#include "scene/nested/ordering.hpp"
#include "scene/nested/packing.hpp"
#include "scene/scene_json.hpp"
#include "scene/text/text_metrics.hpp"
#include "scene_support.hpp"

namespace borvane::scene::nested {
namespace {

using domain::Element;
using domain::Relationship;

using testing::element;

// Builds a relationship in workspace "sidecar". The description defaults to "uses", so each test
// relationship carries label text unless the test passes its own, as the code-stereotype test
// does.
Relationship rel(std::string id, std::string from, std::string to, std::string description = "uses") {
  Relationship r;
  r.id = std::move(id);
  r.workspace_id = "sidecar";
  r.from_id = std::move(from);
  r.to_id = std::move(to);
  r.description = std::move(description);
  return r;
}

// Indexes a scene's nodes by id. For a duplicate id, emplace keeps the first node. Tests that read
// an absent id with operator[] get a default-built node rather than an error.
std::map<std::string, SceneNode> nodes_by_id(const SceneGraph& g) {
  std::map<std::string, SceneNode> out;
  for (const SceneNode& n : g.nodes) out.emplace(n.id, n);
  return out;
}

// Lists a cell's direct child ids in stored order, which is the order the packing and reordering
// steps leave behind.
std::vector<std::string> child_ids(const Cell& cell) {
  std::vector<std::string> ids;
  for (const Cell& c : cell.children) ids.push_back(c.id);
  return ids;
}

// The lone child lands 64 across and 112 down. The width is the child plus 64 on each side (428),
// unless 318 or the header text needs more. For the 90-tall child the height comes to 346.
TEST(NestedPacking, AContainerWithOneComponent) {
  Cell container;
  container.id = "api";
  container.kind = ElementKind::Container;
  container.name = "API";
  container.group = true;
  Cell component;
  component.id = "k";
  component.kind = ElementKind::Component;
  component.w = 300;
  component.h = 90;
  container.children.push_back(component);
  pack_children_into(container, ElementKind::Container, {}, 112, 64, 80);
  EXPECT_EQ(container.children[0].x, 64);
  EXPECT_EQ(container.children[0].y, 112);
  double header = header_min_width("API", "container");
  EXPECT_EQ(container.w, std::max({128.0 + 300, 318.0, header}));
  EXPECT_EQ(container.h, 256 + 90);
}

// With no children to pack, the group still gets a box: 344 wide unless its header needs more, and
// 214 tall.
TEST(NestedPacking, OverlapsArePushedApartAndGroupsKeepTheirMinimum) {
  Cell empty;
  empty.name = "E";
  empty.group = true;
  pack_children_into(empty, ElementKind::SoftwareSystem, {}, 120, 72, 96);
  EXPECT_EQ(empty.w, std::max(144.0 + 200, header_min_width("E", "context")));
  EXPECT_EQ(empty.h, 96 + 118);
}

// The result is half the requested gap, floored at the container gap of 112. So 224 halves to
// exactly 112, and 300 halves to 150.
TEST(NestedPacking, EffectiveGapNeverShrinksBelowTheKindsGap) {
  EXPECT_EQ(effective_gap(ElementKind::Container, 112), 112);
  EXPECT_EQ(effective_gap(ElementKind::Container, 224), 112);
  EXPECT_EQ(effective_gap(ElementKind::Container, 300), 150);
}

// The single relationship A to C should make A and C neighbours among S's three children. Either
// side of each other passes, since only their distance is checked.
TEST(NestedOrdering, RelatedSiblingsBecomeNeighbours) {
  std::vector<Element> elements{element("S", ElementKind::SoftwareSystem), element("A", ElementKind::Container, "S"),
                                element("B", ElementKind::Container, "S"), element("C", ElementKind::Container, "S")};
  std::vector<Relationship> rels{rel("r", "A", "C")};
  ModelMaps maps = build_model_maps(elements, rels);
  Cell s = build_cell(elements[0], maps, 0, rels);
  reorder_by_affinity(s, rels);
  std::vector<std::string> order = child_ids(s);
  // Gives an id's position in the order. For an id that is not present, find returns end, and this
  // yields the list's size.
  auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  EXPECT_EQ(std::abs(at("A") - at("C")), 1);
}

// B's only relationship leads out of S, so reordering must put B first or last among A, B and C.
TEST(NestedOrdering, AChildTalkingOutsideGoesToAnEnd) {
  std::vector<Element> elements{element("S", ElementKind::SoftwareSystem), element("A", ElementKind::Container, "S"),
                                element("B", ElementKind::Container, "S"), element("C", ElementKind::Container, "S"),
                                element("X", ElementKind::External)};
  std::vector<Relationship> rels{rel("r", "B", "X")};
  ModelMaps maps = build_model_maps(elements, rels);
  Cell s = build_cell(elements[0], maps, 0, rels);
  reorder_by_affinity(s, rels);
  std::vector<std::string> order = child_ids(s);
  EXPECT_TRUE(order.front() == "B" || order.back() == "B");
}

TEST(NestedOrdering, AtomsMoveTowardsTheNeighbourTheyTalkTo) {
  // Container C (left) and D (right) in one system; C's components p, q, r:
  // r talks to D's component, p to nothing.
  std::vector<Element> elements{
      element("S", ElementKind::SoftwareSystem), element("C", ElementKind::Container, "S"),
      element("D", ElementKind::Container, "S"),  element("p", ElementKind::Component, "C"),
      element("q", ElementKind::Component, "C"),  element("r", ElementKind::Component, "C"),
      element("d1", ElementKind::Component, "D")};
  std::vector<Relationship> rels{rel("x", "r", "d1")};
  ModelMaps maps = build_model_maps(elements, rels);
  Cell s = build_cell(elements[0], maps, 0, rels);
  // build_cell keeps the containers in element order, so C is left of D before any refinement.
  ASSERT_EQ(child_ids(s), (std::vector<std::string>{"C", "D"}));
  // r holds the only link across containers, to d1 in D on the right. Refining moves r to the end
  // of C's children, the end nearest D.
  refine_atoms_toward_comp_neighbors(s, rels);
  EXPECT_EQ(child_ids(s.children[0]).back(), "r");
}

TEST(NestedFocus, WrappersHoldTheFocusAtTheirOffset) {
  std::vector<Element> elements{element("S", ElementKind::SoftwareSystem), element("A", ElementKind::Container, "S"),
                                element("K", ElementKind::Component, "A"), element("B", ElementKind::Container, "S")};
  ModelMaps maps = build_model_maps(elements, {});
  // The focus is built on its own at depth 0. Wrapping must renumber it, since K ends at depth 2.
  Cell focus = build_cell(elements[2], maps, 0, {});
  double w = focus.w, h = focus.h;
  Cell root = wrap_in_ancestors(focus, maps);
  EXPECT_EQ(root.id, "S");
  EXPECT_EQ(root.depth, 0u);
  ASSERT_EQ(child_ids(root), (std::vector<std::string>{"A"}));
  const Cell& a = root.children[0];
  EXPECT_EQ(a.depth, 1u);
  EXPECT_EQ(a.children[0].depth, 2u);
  // K sits 28 in from A's left side and 76 down. A is then 56 wider than K (28 on each side) and
  // 104 taller (76 above plus 28 below), with floors of 190 and 70.
  EXPECT_EQ(a.children[0].x, 28);
  EXPECT_EQ(a.children[0].y, 76);
  EXPECT_EQ(a.w, std::max(56 + w, 190.0));
  EXPECT_EQ(a.h, std::max(104 + h, 70.0));
}

TEST(NestedFocus, ParentCyclesEndTheWalks) {
  // a and b are each other's parent; c sits below a; s is its own parent.
  std::vector<Element> elements{element("a", ElementKind::Container, "b"), element("b", ElementKind::Container, "a"),
                                element("c", ElementKind::Component, "a"),
                                element("s", ElementKind::SoftwareSystem, "s"), element("t", ElementKind::Person)};
  std::vector<Relationship> rels{rel("r1", "c", "b"), rel("r2", "t", "s")};
  // Of the five elements only t has a parent chain without a cycle, and the unfocused layout draws
  // just one node.
  EXPECT_EQ(nodes_by_id(build_matryoshka(elements, rels, std::nullopt)).size(), 1u);
  SceneGraph focused = build_matryoshka(elements, rels, "c");
  std::vector<std::string> ids;
  for (const SceneNode& n : focused.nodes) ids.push_back(n.id);
  // Walking up from c visits a, then b, and stops where the next parent would be a again.
  // Ancestors come out outermost first.
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"}));
  // An element that is its own parent is drawn alone, with no wrapper around it.
  SceneGraph self = build_matryoshka(elements, rels, "s");
  ASSERT_EQ(self.nodes.size(), 1u);
  EXPECT_EQ(self.nodes[0].id, "s");
  // b is reached from c through a, so b is their lowest common ancestor. t has no parent and
  // shares none with c.
  EXPECT_EQ(lca_id("c", "b", build_model_maps(elements, rels).parent_of), std::optional<std::string_view>("b"));
  EXPECT_EQ(lca_id("c", "t", build_model_maps(elements, rels).parent_of), std::nullopt);
}

TEST(NestedLayout, PersonsInAColumnAndTheRestInARow) {
  std::vector<Element> elements{element("p1", ElementKind::Person), element("p2", ElementKind::Person),
                                element("s1", ElementKind::SoftwareSystem), element("s2", ElementKind::SoftwareSystem)};
  // The long name widens p2, so the row's start can depend on the widest person rather than the
  // minimum of 160.
  elements[1].name = "A person with a rather long name";
  SceneGraph g = build_matryoshka(elements, {}, std::nullopt);
  auto n = nodes_by_id(g);
  EXPECT_EQ(n["p1"].x, 40);
  EXPECT_EQ(n["p1"].y, 40);
  EXPECT_EQ(n["p2"].y, 40 + n["p1"].h + 64);
  // Persons stack at x 40, 64 apart. The other boxes start at 160 or 104 past p2's width,
  // whichever is larger, then continue 64 apart.
  EXPECT_EQ(n["s1"].x, std::max(160.0, n["p2"].w + 104));
  EXPECT_EQ(n["s2"].x, n["s1"].x + n["s1"].w + 64);
  EXPECT_EQ(n["s1"].y, 40);
}

TEST(NestedLayout, CodeStereotypesFromTechnologyAndRelationships) {
  std::vector<Element> elements{element("K", ElementKind::Component), element("a", ElementKind::Code, "K"),
                                element("b", ElementKind::Code, "K"), element("c", ElementKind::Code, "K")};
  elements[1].technology = "Struct";
  elements[2].technology = "fn";
  // c is the target of a relationship whose description contains IMPLEMENTS, which is what makes
  // it an Interface. a and b get their stereotypes from their technology text.
  std::vector<Relationship> rels{rel("r", "b", "c", "It IMPLEMENTS the port")};
  auto n = nodes_by_id(build_matryoshka(elements, rels, std::nullopt));
  EXPECT_EQ(n["a"].stereotype, "Class");
  EXPECT_EQ(n["b"].stereotype, "Function");
  EXPECT_EQ(n["c"].stereotype, "Interface");
}

TEST(NestedLayout, EmptyModelAndUnknownFocus) {
  SceneGraph empty = build_matryoshka({}, {}, std::nullopt);
  // An empty model still has a fixed size, 528 by 408. An unknown focus gives 480 by 360 and keeps
  // the focus id it was asked for.
  EXPECT_EQ(empty.width, 528);
  EXPECT_EQ(empty.height, 408);
  SceneGraph unknown = build_matryoshka({}, {}, "nobody");
  EXPECT_EQ(unknown.width, 480);
  EXPECT_EQ(unknown.height, 360);
  EXPECT_EQ(unknown.focus, "nobody");
}

TEST(NestedLayout, NormalisationShiftsRightButNotDown) {
  SceneGraph g;
  SceneNode n;
  n.x = 10;
  n.y = -30;
  g.nodes.push_back(n);
  SceneEdge e;
  e.label = "x";
  e.label_x = 12;  // reaches to 8
  e.points = {{20, 5}};
  g.edges.push_back(e);
  // The label's left edge at 8 is the leftmost thing drawn. Everything shifts right by 16 so that
  // edge lands at 24: node 10 to 26, label 12 to 28, point 20 to 36. y is left alone.
  normalize_horizontally(g);
  EXPECT_EQ(g.nodes[0].x, 26);
  EXPECT_EQ(g.nodes[0].y, -30);
  EXPECT_EQ(g.edges[0].label_x, 28);
  EXPECT_EQ(g.edges[0].points[0].first, 36);
}

TEST(NestedLayout, VerticalNormalisationBringsWhatLiesAboveIntoTheDrawing) {
  SceneGraph g;
  SceneNode n;
  n.y = -30;
  g.nodes.push_back(n);
  SceneEdge e;
  e.label = "x";
  e.label_y = 12;  // its box reaches up to 1
  e.points = {{20, 5}};
  g.edges.push_back(e);
  g.ports.push_back({"p", "n", 0, -2});
  // The node top at -30 is the highest point, so everything moves down by 54 to bring it to 24.
  // The point goes from 5 to 59, the label from 12 to 66 and the port from -2 to 52.
  normalize_vertically(g);
  EXPECT_EQ(g.nodes[0].y, 24);
  EXPECT_EQ(g.edges[0].points[0].second, 59);
  EXPECT_EQ(g.edges[0].label_y, 66);
  EXPECT_EQ(g.ports[0].y, 52);

  // A drawing that starts at y = 24 or lower down stays where it is.
  SceneGraph low;
  SceneNode m;
  m.y = 40;
  low.nodes.push_back(m);
  // The shift only ever moves things down, so a top already at 40 is not pulled up to 24.
  normalize_vertically(low);
  EXPECT_EQ(low.nodes[0].y, 40);
}

TEST(NestedLayout, DrawingSizeCoversRoutesAndLabels) {
  SceneGraph g;
  SceneEdge e;
  e.points = {{100, 100}, {100, 900}};
  e.label = "a label far out on the right";
  e.label_x = 700;
  e.label_y = 50;
  g.edges.push_back(e);
  set_drawing_size(g);
  // The height is the lowest route point, 900, plus a margin of 48. The width goes past 700 plus
  // 48 because the label text extends to the right of its x.
  EXPECT_EQ(g.height, 900 + 48);
  EXPECT_GT(g.width, 700 + 48);
}

// ---- properties of generated models ----

bool inside(const SceneNode& child, const SceneNode& parent) {
  // A child must lie within its parent horizontally, reach no lower than the parent's bottom, and
  // start at least 48 below the parent's top.
  return child.x >= parent.x && child.x + child.w <= parent.x + parent.w && child.y >= parent.y + 48 &&
         child.y + child.h <= parent.y + parent.h;
}

bool overlap(const SceneNode& a, const SceneNode& b) {
  // The comparisons are strict, so boxes that only share an edge do not count as overlapping.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class NestedProperties : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NestedProperties, BoxesNestWithoutOverlapAndTheBytesRepeat) {
  // The parameter serves as both the element count and the generator seed.
  bench::GeneratedModel m = bench::generate_nested_model(GetParam(), GetParam());
  SceneGraph g = build_matryoshka(m.elements, m.relationships, std::nullopt);
  ASSERT_EQ(g.nodes.size(), m.elements.size());
  std::map<std::string, std::size_t> index;
  std::map<std::string, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const SceneNode& n = g.nodes[i];
    if (n.parent_id) {
      // index holds only nodes already visited, so this requires every parent to come before its
      // children in the node list.
      ASSERT_TRUE(index.contains(*n.parent_id)) << n.id << " comes before its parent";
      const SceneNode& parent = g.nodes[index[*n.parent_id]];
      EXPECT_TRUE(inside(n, parent)) << n.id << " outside " << parent.id;
      EXPECT_EQ(n.depth, parent.depth + 1);
      children[*n.parent_id].push_back(i);
    } else {
      // Nodes without a parent are grouped under the empty key, so top-level boxes are also
      // checked for overlap.
      children[""].push_back(i);
    }
    // 24 is the left edge that horizontal normalisation brings the drawing to.
    EXPECT_GE(n.x, 24);
    index.emplace(n.id, i);
  }
  for (const auto& [parent, kids] : children)
    for (std::size_t a = 0; a < kids.size(); ++a)
      for (std::size_t b = a + 1; b < kids.size(); ++b)
        EXPECT_FALSE(overlap(g.nodes[kids[a]], g.nodes[kids[b]]))
            << g.nodes[kids[a]].id << " overlaps " << g.nodes[kids[b]].id;
  // Building the same model twice must give byte-identical JSON, so the layout may not depend on
  // anything but its input.
  EXPECT_EQ(scene_to_json(g), scene_to_json(build_matryoshka(m.elements, m.relationships, std::nullopt)));
}

INSTANTIATE_TEST_SUITE_P(GeneratedModels, NestedProperties, ::testing::Values(20, 60, 150, 300),
                         [](const auto& info) { return std::to_string(info.param) + "_elements"; });

// Generated models whose drawings once kept two routes on one track: at 80
// elements, two runs of one route met on a round's track and were parted on
// the next, leaving a slanted joint whose step the last nudges did not see;
// at 2,000, two parallel routes ran along the borders of both their boxes,
// where no nudge may move a run.
TEST(NestedQuality, NoTwoRoutesShareATrack) {
  // Each pair is an element count and a seed. The check is that no two runs of routes share a
  // track, as counted by coincident_runs.
  for (auto [elements, seed] : {std::pair<std::size_t, std::uint64_t>{80, 12}, {2000, 1}}) {
    bench::GeneratedModel m = bench::generate_nested_model(elements, seed);
    SceneGraph g = build_matryoshka(m.elements, m.relationships, std::nullopt);
    EXPECT_EQ(test_support::coincident_runs(g.edges), 0u) << elements << " elements, seed " << seed;
  }
}

// Models shaped like a real team's, a landscape of top-level boxes and one
// large system, at sizes where the top level is packed and where edges take
// the lanes: boxes nest without overlap, and the drawing has none of the
// faults a reader must never meet, the same bytes every time.
struct AtScale {
  // Selects the generator: "team" and "landscape" have their own, and any other value uses the
  // large-system generator.
  const char* profile;
  std::size_t elements;
  std::uint64_t seed;
};

// The fault count sees each kind of fault on a hand-made drawing, so that
// the property below cannot pass by seeing nothing.
TEST(NestedAtScale, TheFaultCountSeesEveryFault) {
  SceneGraph g;
  g.width = 500;
  g.height = 300;
  g.nodes = {test_support::scene_box("a", ElementKind::Container, 0, 0, 100, 50),
             test_support::scene_box("b", ElementKind::Container, 300, 0, 100, 50),
             test_support::scene_box("c", ElementKind::Container, 150, 0, 100, 50)};
  SceneEdge through;  // a to b straight through c, ending inside b, with a label on c
  through.from = "a";
  through.to = "b";
  // The route ends at x 320, inside b rather than on its border. Its label at (160, 30) lies on c.
  through.points = {{100, 25}, {320, 25}};
  through.label = "over c";
  through.label_x = 160;
  through.label_y = 30;
  g.edges.push_back(through);
  // far copies through, so it also crosses c between the same ends. Its empty label keeps the
  // label overlap count at one, and x 600 lies beyond the 500-wide drawing.
  SceneEdge far = through;  // ends outside the drawing
  far.points = {{100, 10}, {600, 10}};
  far.label = "";
  g.edges.push_back(far);
  const test_support::DrawingFaults f = test_support::drawing_faults(g);
  // Both routes cross c, both end off b's border, and only far leaves the drawing.
  EXPECT_EQ(f.foreign_crossings, 2u);
  EXPECT_EQ(f.label_overlaps, 1u);
  EXPECT_EQ(f.ends_off_border, 2u);
  EXPECT_EQ(f.outside, 1u);
}

class NestedAtScale : public ::testing::TestWithParam<AtScale> {};

TEST_P(NestedAtScale, CleanDrawingsOfEveryShape) {
  const AtScale p = GetParam();
  const std::string profile = p.profile;
  const bench::GeneratedModel m = profile == "team"        ? bench::generate_team_model(p.elements, p.seed)
                                  : profile == "landscape" ? bench::generate_landscape_model(p.elements, p.seed)
                                                           : bench::generate_large_system_model(p.elements, p.seed);
  const SceneGraph g = build_matryoshka(m.elements, m.relationships, std::nullopt);
  ASSERT_EQ(g.nodes.size(), m.elements.size());
  std::map<std::string, const SceneNode*> by_id;
  std::map<std::string, std::vector<const SceneNode*>> children;
  for (const SceneNode& n : g.nodes) {
    by_id.emplace(n.id, &n);
    // Top-level nodes share the empty key. The pointers stay valid because g is const and its node
    // list never changes.
    children[n.parent_id.value_or("")].push_back(&n);
    // by_id.at throws if the parent has not been visited yet, so this also requires parents before
    // their children.
    if (n.parent_id) EXPECT_TRUE(inside(n, *by_id.at(*n.parent_id))) << n.id;
  }
  for (const auto& [parent, kids] : children)
    for (std::size_t a = 0; a < kids.size(); ++a)
      for (std::size_t b = a + 1; b < kids.size(); ++b) EXPECT_FALSE(overlap(*kids[a], *kids[b])) << kids[a]->id;
  const test_support::DrawingFaults f = test_support::drawing_faults(g);
  EXPECT_EQ(f.foreign_crossings, 0u);
  EXPECT_EQ(f.label_overlaps, 0u);
  EXPECT_EQ(f.ends_off_border, 0u);
  EXPECT_EQ(f.outside, 0u);
  // The same model built twice must give identical JSON.
  EXPECT_EQ(scene_to_json(g), scene_to_json(build_matryoshka(m.elements, m.relationships, std::nullopt)));
}

INSTANTIATE_TEST_SUITE_P(GeneratedModels, NestedAtScale,
                         ::testing::Values(AtScale{"team", 300, 2}, AtScale{"team", 600, 3},
                                           AtScale{"landscape", 250, 4}, AtScale{"large", 300, 5}),
                         [](const auto& info) {
                           // Each case is named by profile, element count and seed, for example
                           // team_300_seed2.
                           return std::string(info.param.profile) + "_" + std::to_string(info.param.elements) +
                                  "_seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace borvane::scene::nested

namespace borvane::scene::nested {
namespace {

SceneNode box(std::string id, ElementKind kind, double x, double y, double w, double h, bool group = false) {
  // Shorthand for a scene box with no parent.
  return test_support::scene_box(std::move(id), kind, x, y, w, h, std::nullopt, group);
}

TEST(NestedGaps, LargestRequestPerContainerAndOnlyEffectiveChangesCount) {
  std::vector<SceneNode> nodes{box("api", ElementKind::Container, 0, 0, 800, 400, true)};
  GapRequests requests;
  requests.request_pair("api", "a", "b", 150);
  requests.request_pair("api", "a", "b", 140);  // the same key keeps its largest value
  requests.request_container("api", 200);
  GapBoosts boosts;
  // 200 is recorded, but max(112, 200 / 2) is still 112: no reason to re-pack.
  EXPECT_FALSE(apply_gap_requests(requests, boosts, nodes));
  // The container's boost is the largest of all its requests, pair ones included: the container's
  // 200 beats the pair's 150.
  EXPECT_EQ(boosts["api"], 200);
  GapRequests wider;
  wider.request_container("api", 260);
  // 260 halves to 130, which is above the floor of 112. The effective gap changes, so a re-pack is
  // reported and the boost becomes 260.
  EXPECT_TRUE(apply_gap_requests(wider, boosts, nodes));
  EXPECT_EQ(boosts["api"], 260);
  // A request within 1 of the current boost changes nothing.
  GapRequests same;
  same.request_container("api", 261);
  EXPECT_FALSE(apply_gap_requests(same, boosts, nodes));
  EXPECT_EQ(boosts["api"], 260);
}

TEST(NestedGaps, ALabelBetweenSideBySideSiblingsAsksForAPairGap) {
  // Components a and b side by side in container c; the label sits on b.
  std::vector<SceneNode> nodes{box("c", ElementKind::Container, 0, 0, 600, 300, true),
                               box("a", ElementKind::Component, 64, 112, 170, 72),
                               box("b", ElementKind::Component, 300, 112, 170, 72)};
  ParentMap parents{{"a", "c"}, {"b", "c"}};
  SceneEdge e;
  e.from = "a";
  e.to = "b";
  e.label = "calls";
  e.label_x = 290;
  e.label_y = 140;
  // Only a label lying between two siblings of one parent is expected to produce a request, and it
  // is a pair request, not a container-wide one.
  GapRequests r = sibling_gaps_for_labels(std::vector<SceneEdge>{e}, nodes, parents);
  ASSERT_EQ(r.pairs.size(), 1u);
  EXPECT_TRUE(r.containers.empty());
  const auto& [key, gap] = *r.pairs.begin();
  // The key is parent, then the edge's from and to ids, in that order.
  EXPECT_EQ(key, std::make_tuple(std::string("c"), std::string("a"), std::string("b")));
  Aabb label = text_aabb(290, 140, kEdgeLabelFont, "calls");
  // The gap is the wider of two values: the label box's width plus 56, or the label's width at
  // size 10 plus 80.
  EXPECT_DOUBLE_EQ(gap, std::max(label.max_x - label.min_x + 56, text_width("calls", 10) + 80));
}

}  // namespace
}  // namespace borvane::scene::nested
