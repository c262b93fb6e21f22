// The code view: placeholder scenes, rows and tiers, stereotypes, edges with
// their ports and routes, labels and the widening of the gap.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "element_support.hpp"
#include "model_generator.hpp"
#include "scene_support.hpp"
#include "scene/geom/collision.hpp"
#include "scene/scene_json.hpp"
#include "scene/labels/edge_labels.hpp"
#include "scene/text/class_box.hpp"
#include "scene/text/text_metrics.hpp"
#include "scene/lib.hpp"
#include "scene/views/uml.hpp"

namespace borvane::scene {
namespace {

using domain::Element;
using domain::ElementKind;
using domain::Relationship;

// Tolerance for positions and widths that come out of sums of fractional glyph widths, where exact
// equality could fail on rounding.
constexpr double kEps = 1e-9;

using testing::element;

// Code elements default to parent "comp", the id component() gives, so they fall inside the
// focused component unless a test moves them out.
Element code(std::string id, std::string parent = "comp") { return element(std::move(id), ElementKind::Code, parent); }

// Builds the aggregate field by field: id, workspace "sidecar", source, target, an optional
// description and a last field left empty. A missing description is what later shows up as the
// default "uses" label.
Relationship relationship(std::string id, std::string from, std::string to,
                          std::optional<std::string> description = std::nullopt) {
  return {std::move(id), "sidecar", std::move(from), std::move(to), std::move(description), std::nullopt};
}

// The component's id is fixed at "comp" and its parent at "api", which is why the frame node
// reports parent_id "api".
Element component(std::string name = "Comp") {
  return element("comp", ElementKind::Component, "api", std::move(name));
}

// Looks a node up by id; throwing on a miss makes a test with a wrong id fail with the id named
// instead of reading through a bad reference.
const SceneNode& node(const SceneGraph& g, const std::string& id) {
  for (const SceneNode& n : g.nodes)
    if (n.id == id) return n;
  throw std::runtime_error("no node " + id);
}

// ---- placeholders ----

void expect_placeholder(const SceneGraph& g, const std::string& message) {
  // The placeholder scene is fixed in every detail checked here: a 420 by 240 scene in layer mode
  // with no focus, no edges and no ports, and one code-layer node named "Empty" at 80,60, 220 by
  // 100, whose only member line is the message.
  EXPECT_EQ(g.mode.text(), "layer");
  EXPECT_FALSE(g.focus);
  EXPECT_EQ(g.width, 420);
  EXPECT_EQ(g.height, 240);
  EXPECT_TRUE(g.edges.empty());
  EXPECT_TRUE(g.ports.empty());
  ASSERT_EQ(g.nodes.size(), 1u);
  const SceneNode& n = g.nodes[0];
  EXPECT_EQ(n.id, "Empty");
  EXPECT_EQ(n.name, "Empty");
  EXPECT_EQ(n.kind.text(), "code");
  EXPECT_EQ(n.layer.text(), "code");
  EXPECT_EQ(n.members, std::vector<std::string>{message});
  EXPECT_FALSE(n.parent_id || n.stereotype || n.url || n.group);
  EXPECT_EQ(n.depth, 0u);
  EXPECT_EQ(n.x, 80);
  EXPECT_EQ(n.y, 60);
  EXPECT_EQ(n.w, 220);
  EXPECT_EQ(n.h, 100);
}

// Without a focus there is no component to draw, so even a model with code elements gets the
// placeholder.
TEST(CodeUml, WithoutFocusAsksForAComponent) {
  const std::vector<Element> elements{component(), code("a")};
  expect_placeholder(build_code_uml(elements, {}, std::nullopt), "pick a component parent");
}

TEST(CodeUml, ComponentWithoutCodeSaysSo) {
  // "a" hangs under another parent and "b" is a component, not code, so "comp" has no code
  // children of its own.
  const std::vector<Element> elements{component(), code("a", "other"), element("b", ElementKind::Component, "comp")};
  expect_placeholder(build_code_uml(elements, {}, "comp"), "no code elements yet");
}

// With a focus the code layer yields the frame and the class, the class second; without one it
// yields the same placeholder as build_code_uml.
TEST(CodeUml, BuildSceneSendsTheCodeLayerHere) {
  const std::vector<Element> elements{component(), code("a")};
  SceneGraph g = build_scene(elements, {}, "code", "comp", ViewMode::Layer);
  ASSERT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(g.nodes[1].id, "a");
  expect_placeholder(build_scene(elements, {}, "code", std::nullopt, ViewMode::Layer), "pick a component parent");
}

// ---- rows and the frame ----

TEST(CodeUml, TwoClassesWithoutRelationshipsShareOneRow) {
  std::vector<Element> elements{component(), code("a"), code("b")};
  elements[1].url = "https://example.org/a";
  // Members are split at ';', snake_case names become camelCase and the spacing around the
  // visibility mark and the colon is normalised, as the expected b.members shows.
  elements[2].description = "+get_name() str; - user_id : int";
  SceneGraph g = build_code_uml(elements, {}, "comp");

  EXPECT_EQ(g.mode.text(), "layer");
  EXPECT_EQ(g.focus, "comp");
  ASSERT_EQ(g.nodes.size(), 3u);
  const SceneNode& frame = g.nodes[0];
  const SceneNode& a = g.nodes[1];
  const SceneNode& b = g.nodes[2];
  EXPECT_EQ(frame.id, "comp");
  EXPECT_EQ(frame.kind.text(), "component");
  EXPECT_EQ(frame.layer.text(), "component");
  EXPECT_EQ(frame.name, "Comp");
  EXPECT_EQ(frame.parent_id, "api");
  EXPECT_TRUE(frame.group);
  EXPECT_EQ(frame.depth, 0u);
  EXPECT_TRUE(frame.members.empty());
  EXPECT_FALSE(frame.stereotype || frame.url);
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);

  EXPECT_EQ(a.kind.text(), "code");
  EXPECT_EQ(a.layer.text(), "code");
  EXPECT_EQ(a.parent_id, "comp");
  EXPECT_EQ(a.url, "https://example.org/a");
  EXPECT_FALSE(a.group);
  EXPECT_EQ(a.depth, 1u);
  EXPECT_EQ(b.members, (std::vector<std::string>{"+getName() str", "-userId: int"}));
  // Two member lines give 46 + 2 × 16 + 18 = 96.
  EXPECT_EQ(b.h, 46 + 2 * 16 + 18);

  // The first class starts 48 in from the frame's left edge and 88 down from its top; the next one
  // follows after the default gap of 160.
  EXPECT_EQ(a.x, 48);
  EXPECT_EQ(b.x, 48 + a.w + 160);
  EXPECT_EQ(a.y, 88);
  EXPECT_EQ(b.y, 88);
  const double right = b.x + b.w;
  // The frame reaches 48 past the furthest class on the right and at the bottom; the scene adds 48
  // more, and its height falls back to the 360 minimum because 88 + 96 + 48 = 232 is less.
  EXPECT_NEAR(frame.w, right + 48, kEps);
  EXPECT_NEAR(frame.h, 88 + b.h + 48, kEps);
  EXPECT_NEAR(g.width, right + 48 + 48, kEps);
  EXPECT_NEAR(g.height, 360 + 48, kEps);
  EXPECT_TRUE(g.edges.empty());
  EXPECT_TRUE(g.ports.empty());
}

TEST(CodeUml, FrameFitsALongComponentName) {
  const std::string name(60, 'W');
  const std::vector<Element> elements{component(name), code("a")};
  SceneGraph g = build_code_uml(elements, {}, "comp");
  // 60 glyphs at 8.58 each plus 64 is 578.8, more than the class row needs, so the frame grows to
  // fit the name and the scene adds its 48 margin.
  EXPECT_NEAR(g.nodes[0].w, 60 * 8.58 + 64, kEps);
  EXPECT_NEAR(g.width, 60 * 8.58 + 64 + 48, kEps);
}

TEST(CodeUml, FocusWithoutComponentElementGivesAnUnnamedFrame) {
  const std::vector<Element> elements{code("a", "ghost")};
  SceneGraph g = build_code_uml(elements, {}, "ghost");
  // Focusing an id with no component element still draws a frame, but with an empty name and no
  // parent.
  EXPECT_EQ(g.nodes[0].name, "");
  EXPECT_FALSE(g.nodes[0].parent_id);
  // One 180 wide class plus 48 on each side gives a 276 wide frame; the scene width then uses its
  // 480 minimum, 480 + 48.
  EXPECT_NEAR(g.nodes[0].w, 48 + 180 + 48, kEps);
  EXPECT_EQ(g.width, 480 + 48);
}

TEST(CodeUml, EmptyClassBoxIs88HighAndAtLeast180Wide) {
  const std::vector<Element> elements{component(), code("a")};
  const SceneGraph g = build_code_uml(elements, {}, "comp");
  const SceneNode& a = g.nodes[1];
  // Even with no members a class box is 88 high and no narrower than 180.
  EXPECT_EQ(a.h, 88);
  EXPECT_EQ(a.w, 180);
  EXPECT_TRUE(a.members.empty());
  EXPECT_FALSE(a.stereotype);
}

TEST(CodeUml, ImplementedClassSitsInTheUpperRow) {
  const std::vector<Element> elements{component(), code("impl"), code("port")};
  // The word "implements" in the description makes this an implements edge; its target becomes an
  // Interface in the upper row, the implementer stands one gap of 160 below it, and the label is
  // the kind word, not the description.
  const std::vector<Relationship> rels{relationship("r", "impl", "port", "Implements the port")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  const SceneNode& port = node(g, "port");
  const SceneNode& impl = node(g, "impl");
  EXPECT_EQ(port.stereotype, "Interface");
  EXPECT_FALSE(impl.stereotype);
  EXPECT_EQ(port.x, 48);
  EXPECT_EQ(port.y, 88);
  EXPECT_EQ(impl.x, 48);
  EXPECT_EQ(impl.y, 88 + port.h + 160);
  ASSERT_EQ(g.edges.size(), 1u);
  EXPECT_EQ(g.edges[0].label, "implements");
  EXPECT_EQ(g.edges[0].edge_kind.text(), "implements");
  // Straight up from the implementer's north side to the interface's south side.
  EXPECT_EQ(g.edges[0].from_port, "impl:n:1");
  EXPECT_EQ(g.edges[0].to_port, "port:s:1");
}

TEST(CodeUml, ExtendedClassBecomesBaseAndEnumsStayBelow) {
  std::vector<Element> elements{component(), code("kind"), code("child"), code("parent")};
  // The "enum" technology gives the Enum stereotype but does not lift the class into the upper
  // row; only the extended parent goes there.
  elements[1].technology = "enum";
  const std::vector<Relationship> rels{relationship("r", "child", "parent", "inherits from")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  EXPECT_EQ(node(g, "parent").stereotype, "Base");
  EXPECT_EQ(node(g, "kind").stereotype, "Enum");
  EXPECT_EQ(node(g, "parent").y, 88);
  // The lower row keeps node order: kind, then child.
  EXPECT_EQ(node(g, "kind").x, 48);
  EXPECT_EQ(node(g, "child").x, 48 + node(g, "kind").w + 160);
  EXPECT_EQ(node(g, "child").y, 88 + node(g, "parent").h + 160);
  // The "inherits from" description is labelled "extends", the same as an EXTENDS description.
  EXPECT_EQ(g.edges[0].label, "extends");
}

// ---- kinds and stereotypes ----

TEST(EdgeKindOf, ExtendsBeforeImplementsElseAssoc) {
  // Matching ignores case. Extends, or inherits, is looked for before implements, so a description
  // with both words is an extends edge, and an empty or missing description is a plain
  // association.
  const std::vector<std::pair<std::optional<std::string_view>, std::string_view>> cases{
      {"EXTENDS Base", "extends"},
      {"Inherits from", "extends"},
      {"implements Port", "implements"},
      {"implements and extends", "extends"},
      {"calls", "assoc"},
      {"", "assoc"},
      {std::nullopt, "assoc"},
  };
  for (const auto& [description, kind] : cases)
    EXPECT_EQ(edge_kind_of(description).text(), kind) << description.value_or("<none>");
}

TEST(ClassStereotype, FromRelationsThenTechnology) {
  // Relation flags decide first, implemented before extended. Only when both are false is the
  // trimmed technology read: abstract or base words map to Base, interface and enum to their own
  // names, plain class words give no stereotype, and other non-blank text is kept as written.
  struct Case {
    std::optional<std::string> technology;
    bool implemented, extended;
    std::optional<std::string> stereotype;
  };
  const std::vector<Case> cases{
      {"struct", false, false, std::nullopt},
      {"Spring Bean", false, false, "Spring Bean"},
      {"  Spring Bean ", false, false, "Spring Bean"},
      {"Abstract", false, false, "Base"},
      {"BASE", false, false, "Base"},
      {"Interface", false, false, "Interface"},
      {"enum", false, false, "Enum"},
      {"Class", false, false, std::nullopt},
      {"cls", false, false, std::nullopt},
      {"dataclass1234", false, false, "dataclass1234"},  // 13 bytes
      {"dataclass123", false, false, std::nullopt},      // 12 bytes, plain
      {"record-like", false, false, "record-like"},
      {"  ", false, false, std::nullopt},
      {std::nullopt, false, false, std::nullopt},
      {"enum", true, true, "Interface"},
      {"enum", false, true, "Base"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(class_stereotype(c.technology, c.implemented, c.extended), c.stereotype)
        << c.technology.value_or("<none>");
}

// ---- edges ----

TEST(CodeUml, RelationshipLeavingTheComponentHasNoEdge) {
  const std::vector<Element> elements{component(), code("a"), code("b"), code("x", "other")};
  const std::vector<Relationship> rels{relationship("out", "a", "x", "implements X"),
                                       relationship("in", "x", "b"), relationship("ab", "a", "b")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  // Only "ab" has both ends inside the component, so it alone gets an edge; having no description,
  // it is labelled "uses" and has kind assoc.
  ASSERT_EQ(g.edges.size(), 1u);
  EXPECT_EQ(g.edges[0].id, "ab");
  EXPECT_EQ(g.edges[0].label, "uses");
  EXPECT_EQ(g.edges[0].edge_kind.text(), "assoc");
  // The relationship to the outside did not make a tier.
  EXPECT_EQ(node(g, "b").y, 88);
}

TEST(CodeUml, SelfRelationshipHasNoEdge) {
  const std::vector<Element> elements{component(), code("a"), code("b")};
  const std::vector<Relationship> rels{relationship("self", "a", "a", "calls itself")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  // A relationship from a class to itself makes neither an edge nor ports.
  EXPECT_TRUE(g.edges.empty());
  EXPECT_TRUE(g.ports.empty());
}

TEST(CodeUml, LongDescriptionIsCutAndWidensTheGap) {
  const std::vector<Element> elements{component(), code("a"), code("b")};
  const std::string forty(40, 'x');
  const std::vector<Relationship> rels{relationship("r", "a", "b", forty)};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  ASSERT_EQ(g.edges.size(), 1u);
  // The 40-character description is cut to its first 25 characters plus an ellipsis.
  EXPECT_EQ(g.edges[0].label, std::string(25, 'x') + "...");
  // Pass 1 (gap 160) centres the 152 wide label between the boxes, where its
  // margin touches a box: the next pass asks for 152 + 64 + 40. With that
  // gap the label is free and the layout stops.
  const double gap = 25 * 5.6 + 3 * 4.0 + 64 + 40;
  EXPECT_NEAR(node(g, "b").x, 48 + 180 + gap, kEps);
  // Measured on the final layout, with the frame node left out, the label no longer covers a
  // class, so only 152 + 64 = 216 is asked.
  EXPECT_NEAR(needed_label_gap(g.edges, std::span(g.nodes).subspan(1)), gap - 40, kEps);
}

TEST(CodeUml, ShortLabelsKeepTheDefaultGap) {
  const std::vector<Element> elements{component(), code("a"), code("b")};
  const std::vector<Relationship> rels{relationship("r", "a", "b", "calls")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  // "calls" is short enough that no pass widens the gap beyond 160.
  EXPECT_EQ(node(g, "b").x, 48 + 180 + 160);
}

// Every edge joins two ports of the scene's port list (each listed once) by
// an orthogonal route from the source port to the target port.
void expect_routed(const SceneGraph& g) {
  std::unordered_map<std::string, const ScenePort*> ports;
  // A port id listed twice fails here, since emplace keeps the first and reports the second as not
  // inserted.
  for (const ScenePort& p : g.ports) EXPECT_TRUE(ports.emplace(p.id, &p).second) << "port twice: " << p.id;
  std::set<std::string> used;
  for (const SceneEdge& e : g.edges) {
    SCOPED_TRACE(e.id);
    ASSERT_TRUE(ports.contains(e.from_port));
    ASSERT_TRUE(ports.contains(e.to_port));
    const ScenePort& from = *ports.at(e.from_port);
    const ScenePort& to = *ports.at(e.to_port);
    EXPECT_EQ(from.node_id, e.from);
    EXPECT_EQ(to.node_id, e.to);
    used.insert(e.from_port);
    used.insert(e.to_port);
    ASSERT_GE(e.points.size(), 2u);
    // The router works on a half-unit lattice, so the ends are the port
    // positions rounded to it.
    constexpr double kLattice = 0.25;
    EXPECT_NEAR(e.points.front().first, from.x, kLattice);
    EXPECT_NEAR(e.points.front().second, from.y, kLattice);
    EXPECT_NEAR(e.points.back().first, to.x, kLattice);
    EXPECT_NEAR(e.points.back().second, to.y, kLattice);
    for (std::size_t i = 1; i < e.points.size(); ++i) {
      const auto [x1, y1] = e.points[i - 1];
      const auto [x2, y2] = e.points[i];
      // A segment counts as orthogonal when either its x or its y stays fixed within kEps.
      EXPECT_TRUE(std::abs(x1 - x2) < kEps || std::abs(y1 - y2) < kEps) << "slanted segment " << i;
    }
  }
  // Each listed port was used by at least one edge end, so the list holds no ports without an
  // edge.
  EXPECT_EQ(used.size(), g.ports.size());
}

TEST(CodeUml, EdgesRunOrthogonallyBetweenListedPorts) {
  std::vector<Element> elements{component()};
  // Six classes with seven relationships, every one inside the component, so each turns into an
  // edge.
  for (const char* id : {"svc", "repo", "port", "base", "dto", "mapper"}) elements.push_back(code(id));
  const std::vector<Relationship> rels{
      relationship("r1", "svc", "port", "implements"), relationship("r2", "repo", "base", "extends"),
      relationship("r3", "svc", "dto", "builds the transfer object for the client"),
      relationship("r4", "mapper", "dto"), relationship("r5", "svc", "repo", "reads"),
      relationship("r6", "mapper", "port", "implements"), relationship("r7", "dto", "mapper", "mapped by")};
  SceneGraph g = build_code_uml(elements, rels, "comp");
  ASSERT_EQ(g.edges.size(), rels.size());
  expect_routed(g);
  // port is the target of an implements edge and base of an extends edge, so both stand in the
  // upper row; svc implements port and sits lower.
  EXPECT_EQ(node(g, "port").y, 88);
  EXPECT_EQ(node(g, "base").y, 88);
  EXPECT_GT(node(g, "svc").y, 88);
}

// ---- respread passes ----

TEST(NextUmlGap, WidensUntilTheLabelsFitOrTheFourthPass) {
  struct Case {
    double gap, needed;
    int pass;
    std::optional<double> next;
  };
  // The cases show the rule. A pass returns the needed gap only when it exceeds the current gap by
  // more than one unit (161 over 160 does not, 161.5 does) and the pass is below the fourth.
  // Otherwise it returns nothing and the layout stops.
  const std::vector<Case> cases{
      {160, 120, 1, std::nullopt}, {160, 161, 1, std::nullopt}, {160, 161.5, 1, 161.5},
      {161.5, 300, 2, 300},        {300, 340, 3, 340},          {340, 500, 4, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_uml_gap(c.gap, c.needed, c.pass), c.next) << c.pass << ' ' << c.needed;
}

TEST(NeededLabelGap, FirstLineWidthPlusRoomAndMoreWhenCoveringAClass) {
  SceneNode box;
  box.x = 100;
  box.y = 100;
  box.w = 100;
  box.h = 100;
  SceneEdge free_edge;
  free_edge.label = "ab\r\nWWWWWWWWWW";
  free_edge.label_x = 0;
  free_edge.label_y = 0;
  const std::vector<SceneNode> classes{box};
  // Only the first line of the label is measured: "ab" at 5.6 per glyph gives 11.2, plus 64 of
  // room.
  EXPECT_NEAR(needed_label_gap(std::vector<SceneEdge>{free_edge}, classes), 11.2 + 64, kEps);
  SceneEdge covering = free_edge;
  covering.label_x = 150;
  covering.label_y = 150;
  // The result is the largest need over all edges; a label centred on the class box adds 40 to it.
  EXPECT_NEAR(needed_label_gap(std::vector<SceneEdge>{free_edge, covering}, classes), 11.2 + 64 + 40, kEps);
  // Touching the box with the grown label box is no overlap.
  SceneEdge touching = free_edge;
  touching.label_y = 100 + 8.5 - 24 - 6;  // grown box ends at y 100
  touching.label_x = 150;
  EXPECT_NEAR(needed_label_gap(std::vector<SceneEdge>{touching}, classes), 11.2 + 64, kEps);
  // With no edges nothing is needed.
  EXPECT_EQ(needed_label_gap({}, classes), 0);
}

// ---- a generated component ----

// Class boxes (not the frame, not the edge's ends) that a route runs
// through; the box shrunk by 0.5, so running along a border does not count.
std::size_t foreign_crossings(const SceneGraph& g) {
  // Each edge counts at most once per box it runs through, since the loop over its segments stops
  // at the first hit; group nodes such as the frame and the edge's own ends are skipped.
  std::size_t hits = 0;
  for (const SceneEdge& e : g.edges)
    for (const SceneNode& n : g.nodes) {
      if (n.group || n.id == e.from || n.id == e.to) continue;
      const Aabb box = Aabb::from_rect(n.x, n.y, n.w, n.h).expanded(-0.5);
      for (std::size_t i = 0; i + 1 < e.points.size(); ++i) {
        const auto [x1, y1] = e.points[i];
        const auto [x2, y2] = e.points[i + 1];
        if (segment_hits_aabb(box, x1, y1, x2, y2)) {
          ++hits;
          break;
        }
      }
    }
  return hits;
}

// Label pairs that overlap, and labels over a class box not of their edge.
std::size_t label_overlaps(const SceneGraph& g) {
  // Each label is compared only with the labels before it, so an overlapping pair counts once.
  // Strict overlap means boxes that only touch do not count.
  std::vector<Aabb> labels;
  std::size_t overlaps = 0;
  for (const SceneEdge& e : g.edges) {
    const Aabb label = text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label);
    for (const Aabb& other : labels) overlaps += strictly_overlaps(label, other);
    labels.push_back(label);
    for (const SceneNode& n : g.nodes)
      if (!n.group && n.id != e.from && n.id != e.to)
        overlaps += strictly_overlaps(label, Aabb::from_rect(n.x, n.y, n.w, n.h));
  }
  return overlaps;
}

// Whether every route point and label lies inside the frame, and the frame
// and the drawing keep their places and sizes around the classes.
void expect_drawn_inside_the_frame(const SceneGraph& g) {
  // The frame is the first node, as in the other tests of this file.
  const SceneNode& frame = g.nodes.front();
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);
  const Aabb inside = Aabb::from_rect(frame.x, frame.y, frame.w, frame.h);
  // Bounds are inclusive, so a point or label exactly on the frame border is still inside.
  const auto within = [&](const Aabb& b) {
    return b.min_x >= inside.min_x && b.min_y >= inside.min_y && b.max_x <= inside.max_x && b.max_y <= inside.max_y;
  };
  for (const SceneEdge& e : g.edges) {
    // A route point is checked as a box of zero size.
    for (const Point& p : e.points) EXPECT_TRUE(within({p.first, p.second, p.first, p.second})) << e.id;
    EXPECT_TRUE(within(text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label))) << e.id;
  }
  double right = 0, bottom = 0;
  for (const SceneNode& n : g.nodes) {
    right = std::max(right, n.x + n.w);
    bottom = std::max(bottom, n.y + n.h);
  }
  // The node bounds include the frame, so the scene is the frame or the 480 by 360 minimum,
  // whichever is larger, plus a 48 margin.
  EXPECT_EQ(g.width, std::max(480.0, right) + 48);
  EXPECT_EQ(g.height, std::max(360.0, bottom) + 48);
}

// A component as a new user would try it: many classes in rows, most
// routes over the top of the rows, some between the two rows; so many
// that their tracks leave the frame at 120 classes unless it grows.
TEST(CodeUmlProperties, GeneratedComponentIsMendedAndRepeatable) {
  // Two sizes are checked: 60 classes, and 120, where the routes would leave the frame unless it
  // grows.
  for (std::size_t classes : {60u, 120u}) {
    SCOPED_TRACE(classes);
    const bench::GeneratedModel m = bench::generate_code_component(classes);
    const SceneGraph g = build_code_uml(m.elements, m.relationships, std::string(bench::kCodeComponentId));
    // More edges than classes, so the routing has real crowding to handle.
    ASSERT_GT(g.edges.size(), classes);
    expect_routed(g);
    EXPECT_EQ(foreign_crossings(g), 0u);
    EXPECT_EQ(label_overlaps(g), 0u);
    EXPECT_EQ(test_support::coincident_runs(g.edges), 0u);
    expect_drawn_inside_the_frame(g);
    const SceneGraph again = build_code_uml(m.elements, m.relationships, std::string(bench::kCodeComponentId));
    // A second build from the same input must serialise to the same JSON, so the layout depends on
    // nothing but its input.
    EXPECT_EQ(scene_to_json(again), scene_to_json(g));
  }
}

}  // namespace
}  // namespace borvane::scene
