// View modes, label truncation and the layer grid of build_scene.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "element_support.hpp"
#include "scene/lib.hpp"

namespace borvane::scene {
namespace {

using domain::Element;
using domain::ElementKind;
using domain::Relationship;

// Elements named "Name of <id>", so that names and ids differ.
Element named(std::string id, ElementKind kind, std::optional<std::string> parent = std::nullopt) {
  // The "Name of " prefix lets the tests tell a node's name apart from its id.
  std::string name = "Name of " + id;
  return testing::element(std::move(id), kind, std::move(parent), std::move(name));
}

// When description is left absent, the edge test expects the default label "uses".
Relationship relationship(std::string id, std::string from, std::string to,
                          std::optional<std::string> description = std::nullopt) {
  return {std::move(id), "sidecar", std::move(from), std::move(to), std::move(description), std::nullopt};
}

std::vector<std::string> ids_of(const SceneGraph& graph) {
  std::vector<std::string> ids;
  for (const SceneNode& n : graph.nodes) ids.push_back(n.id);
  return ids;
}

// Always builds in Layer mode, so these tests exercise the layer grid and not the All view.
SceneGraph grid(const std::vector<Element>& elements, std::optional<std::string> layer,
                std::optional<std::string> focus = std::nullopt, const std::vector<Relationship>& rels = {}) {
  return build_scene(elements, rels, layer, focus, ViewMode::Layer);
}

// ---- view modes and labels ----

TEST(ViewModeParse, NestedOnlyForItsThreeNames) {
  // Parsing trims whitespace, including U+00A0 and U+2003, and ignores case. Only "all", "full"
  // and "landscape_all" give All; every other text falls back to Layer, including "", "nested" and
  // "a ll", whose inner space is kept.
  const std::vector<std::pair<std::string, ViewMode::Value>> cases{
      {"  ALL \t", ViewMode::All}, {"Full", ViewMode::All},       {"landscape_all", ViewMode::All},
      {"all", ViewMode::All},      {"landscape", ViewMode::Layer}, {"", ViewMode::Layer},
      {"nested", ViewMode::Layer}, {"a ll", ViewMode::Layer},      {"\u00A0all\u2003", ViewMode::All},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ViewMode::parse(text), expected) << '"' << text << '"';
}

TEST(TruncateLabel, TrimsAndCutsByCharacters) {
  const std::string forty(40, 'x');
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // Truncation trims first, then counts characters, not bytes. For forty x's at limit 28 it keeps
  // 25 and adds "...", which is 28 characters. Five two-byte é at limit 4 give "é...", while four
  // pass unchanged. At limit 2 the result is just "...", which is longer than the limit.
  const std::vector<Case> cases{
      {"  uses  ", 28, "uses"},
      {forty, 28, std::string(25, 'x') + "..."},
      {std::string(28, 'y'), 28, std::string(28, 'y')},
      {"\u00E9\u00E9\u00E9\u00E9\u00E9", 4, "\u00E9..."},  // five characters, ten bytes
      {"\u00E9\u00E9\u00E9\u00E9", 4, "\u00E9\u00E9\u00E9\u00E9"},
      {"abcdef", 2, "..."},
      {"", 28, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_label(c.text, c.limit), c.expected) << c.text;
}

// Persons and systems share the context layer, while External keeps a layer of its own.
TEST(LayerTextOfKind, ContextForPersonsAndSystemsOtherwiseTheKind) {
  EXPECT_EQ(layer_of(ElementKind::Person).text(), "context");
  EXPECT_EQ(layer_of(ElementKind::SoftwareSystem).text(), "context");
  EXPECT_EQ(layer_of(ElementKind::Container).text(), "container");
  EXPECT_EQ(layer_of(ElementKind::Component).text(), "component");
  EXPECT_EQ(layer_of(ElementKind::Code).text(), "code");
  EXPECT_EQ(layer_of(ElementKind::External).text(), "external");
}

// ---- grid positions and sizes ----

TEST(LayerGrid, EmptyModelIsTheMinimumDrawing) {
  // With no nodes the drawing keeps its minimum size of 400 x 300.
  SceneGraph g = grid({}, "context");
  EXPECT_EQ(g.mode.text(), "layer");
  EXPECT_EQ(g.focus, std::nullopt);
  EXPECT_TRUE(g.nodes.empty());
  EXPECT_TRUE(g.edges.empty());
  EXPECT_TRUE(g.ports.empty());
  EXPECT_EQ(g.width, 400);
  EXPECT_EQ(g.height, 300);
}

TEST(LayerGrid, DrawingSizeByNodeCount) {
  struct Case {
    int count;
    double width;
    double height;
  };
  // The grid is three columns wide with a 40 margin, 200-wide boxes and a 40 gap: 2 nodes give
  // 40+200+40+200+40 = 520, and 3 or more give 760. Rows are 88 high with a 36 gap: 7 nodes fill 3
  // rows, 40+3·88+2·36+40 = 416. One column (280) and one or two rows (292) are raised to the 400
  // x 300 minimum.
  const std::vector<Case> cases{{1, 400, 300}, {2, 520, 300}, {3, 760, 300},
                                {4, 760, 300}, {7, 760, 416}, {10, 760, 540}};
  for (const Case& c : cases) {
    std::vector<Element> elements;
    for (int i = 0; i < c.count; ++i) elements.push_back(named("p" + std::to_string(i), ElementKind::Person));
    SceneGraph g = grid(elements, "context");
    ASSERT_EQ(g.nodes.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(g.width, c.width) << c.count;
    EXPECT_EQ(g.height, c.height) << c.count;
  }
}

TEST(LayerGrid, SevenElementsFillThreeRows) {
  std::vector<Element> elements;
  for (int i = 0; i < 7; ++i) elements.push_back(named("s" + std::to_string(i), ElementKind::SoftwareSystem));
  SceneGraph g = grid(elements, "context");
  ASSERT_EQ(g.nodes.size(), 7u);
  // The grid fills row by row: x = 40 + 240·column and y = 40 + 124·row.
  const std::vector<std::pair<double, double>> corners{{40, 40},  {280, 40},  {520, 40}, {40, 164},
                                                       {280, 164}, {520, 164}, {40, 288}};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(g.nodes[i].x, corners[i].first) << i;
    EXPECT_EQ(g.nodes[i].y, corners[i].second) << i;
    EXPECT_EQ(g.nodes[i].w, 200);
    EXPECT_EQ(g.nodes[i].h, 88);
  }
  EXPECT_EQ(g.width, 760);
  EXPECT_EQ(g.height, 416);
}

TEST(LayerGrid, NodeTakesTheElementsFields) {
  Element e = named("bank", ElementKind::External, "holding");
  e.url = "https://example.org/b\u00E4nk";
  // An absent layer behaves as "context", and an External element is shown on it. The node copies
  // id, name, parent_id and url from the element, and the remaining fields keep their empty
  // defaults.
  SceneGraph g = grid({e}, std::nullopt);  // no layer: the context layer
  ASSERT_EQ(g.nodes.size(), 1u);
  const SceneNode& n = g.nodes[0];
  EXPECT_EQ(n.id, "bank");
  EXPECT_EQ(n.kind.text(), "external");
  EXPECT_EQ(n.layer.text(), "external");
  EXPECT_EQ(n.name, "Name of bank");
  EXPECT_EQ(n.parent_id, "holding");
  EXPECT_EQ(n.url, e.url);
  EXPECT_FALSE(n.group);
  EXPECT_EQ(n.depth, 0u);
  EXPECT_TRUE(n.members.empty());
  EXPECT_EQ(n.stereotype, std::nullopt);
}

// ---- visible kinds ----

TEST(LayerGrid, VisibleKindsByLayerText) {
  const std::vector<Element> elements{
      named("p", ElementKind::Person),    named("s", ElementKind::SoftwareSystem),
      named("x", ElementKind::External),  named("c", ElementKind::Container, "s"),
      named("m", ElementKind::Component, "c"), named("k", ElementKind::Code, "m"),
  };
  struct Case {
    std::optional<std::string> layer;
    std::vector<std::string> ids;
  };
  // Layer text must match exactly. "Container" and " context" are not recognised, and like
  // "nonsense" they show persons and systems but not the External element, which only an absent
  // layer, "context" or "landscape" includes.
  const std::vector<Case> cases{
      {std::nullopt, {"p", "s", "x"}}, {"context", {"p", "s", "x"}}, {"landscape", {"p", "s", "x"}},
      {"container", {"c"}},            {"component", {"m"}},         {"Container", {"p", "s"}},
      {"nonsense", {"p", "s"}},        {" context", {"p", "s"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids_of(grid(elements, c.layer)), c.ids) << c.layer.value_or("<none>");
}

// ---- focus filter ----

TEST(LayerGrid, FocusKeepsTheDescendantsOfTheFocus) {
  const std::vector<Element> elements{
      named("person", ElementKind::Person),
      named("S", ElementKind::SoftwareSystem),
      named("T", ElementKind::SoftwareSystem),
      named("api", ElementKind::Container, "S"),
      named("db", ElementKind::Container, "T"),
      named("loose", ElementKind::Container),
      named("ghost", ElementKind::Container, "missing"),
      named("orders", ElementKind::Component, "api"),
      named("billing", ElementKind::Component, "db"),
  };
  // A node is kept when its parent chain reaches the focus. The components under "S" pass through
  // "api". "loose" has no parent and is never kept under a focus.
  EXPECT_EQ(ids_of(grid(elements, "container", "S")), (std::vector<std::string>{"api"}));
  EXPECT_EQ(ids_of(grid(elements, "component", "S")), (std::vector<std::string>{"orders"}));
  EXPECT_EQ(ids_of(grid(elements, "component", "api")), (std::vector<std::string>{"orders"}));
  // The focus may name the element itself, or an id that names no element.
  EXPECT_EQ(ids_of(grid(elements, "container", "db")), (std::vector<std::string>{"db"}));
  EXPECT_EQ(ids_of(grid(elements, "container", "missing")), (std::vector<std::string>{"ghost"}));
  // Persons and systems ignore the focus but are not shown on these layers.
  EXPECT_EQ(ids_of(grid(elements, "Container", "S")), (std::vector<std::string>{"person", "S", "T"}));
}

TEST(LayerGrid, ParentCyclesEndTheWalkWithoutAMatch) {
  // "a" and "b" are each other's parent, "self" is its own parent, and "c" hangs off the cycle.
  // None of them reaches "S", so only "ok" is kept.
  const std::vector<Element> elements{
      named("S", ElementKind::SoftwareSystem),
      named("a", ElementKind::Container, "b"),
      named("b", ElementKind::Container, "a"),
      named("self", ElementKind::Container, "self"),
      named("c", ElementKind::Container, "a"),  // leads into the cycle
      named("ok", ElementKind::Container, "S"),
  };
  EXPECT_EQ(ids_of(grid(elements, "container", "S")), (std::vector<std::string>{"ok"}));
  // A focus inside the cycle is reached from every member of it.
  EXPECT_EQ(ids_of(grid(elements, "container", "a")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ids_of(grid(elements, "container", "self")), (std::vector<std::string>{"self"}));
}

TEST(LayerGrid, LongParentChainsAreWalkedOnce) {
  // A chain of 20,000 containers under S; remembered walks keep this linear.
  std::vector<Element> elements{named("S", ElementKind::SoftwareSystem)};
  std::string parent = "S";
  for (int i = 0; i < 20000; ++i) {
    std::string id = "c" + std::to_string(i);
    elements.push_back(named(id, ElementKind::Container, parent));
    parent = id;
  }
  EXPECT_EQ(grid(elements, "container", "S").nodes.size(), 20000u);
  // "T" names no element here, so the whole chain is walked and nothing matches.
  EXPECT_EQ(grid(elements, "container", "T").nodes.size(), 0u);
}

// ---- edges ----

TEST(LayerGrid, EdgesJoinShownNodesOnly) {
  const std::vector<Element> elements{
      named("p", ElementKind::Person),
      named("s", ElementKind::SoftwareSystem),
      named("api", ElementKind::Container, "s"),
  };
  // r2 is dropped because "api" is not shown on the context layer. r3's description is trimmed,
  // then cut to 25 characters plus "...". r4's empty description stays empty rather than turning
  // into "uses".
  const std::vector<Relationship> rels{
      relationship("r1", "p", "s"),
      relationship("r2", "p", "api", "Uses the API"),
      relationship("r3", "s", "p", "  " + std::string(40, 'd') + " "),
      relationship("r4", "s", "p", ""),
  };
  SceneGraph g = grid(elements, "context", std::nullopt, rels);
  ASSERT_EQ(g.edges.size(), 3u);
  EXPECT_EQ(g.edges[0].id, "r1");
  EXPECT_EQ(g.edges[0].from, "p");
  EXPECT_EQ(g.edges[0].to, "s");
  EXPECT_EQ(g.edges[0].label, "uses");
  EXPECT_EQ(g.edges[1].id, "r3");
  EXPECT_EQ(g.edges[1].label, std::string(25, 'd') + "...");
  EXPECT_EQ(g.edges[2].label, "");  // an empty description is a description
  // The layer grid leaves routing data unset: there are no points or ports, no edge kind and no
  // label position.
  for (const SceneEdge& e : g.edges) {
    EXPECT_TRUE(e.points.empty());
    EXPECT_EQ(e.from_port, "");
    EXPECT_EQ(e.to_port, "");
    EXPECT_EQ(e.edge_kind.text(), "");
    EXPECT_EQ(e.label_x, 0);
    EXPECT_EQ(e.label_y, 0);
  }
}

// ---- dispatch ----

TEST(BuildScene, AllModeIgnoresTheLayerAndKeepsTheFocus) {
  const std::vector<Element> elements{named("p", ElementKind::Person)};
  // In All mode the layer argument has no effect on the mode text, and the focus is still carried
  // into the scene.
  SceneGraph g = build_scene(elements, {}, "container", "p", ViewMode::All);
  EXPECT_EQ(g.mode.text(), "all");
  EXPECT_EQ(g.focus, "p");
}

TEST(BuildScene, LayerModeKeepsTheFocus) {
  SceneGraph g = build_scene({}, {}, "context", "S", ViewMode::Layer);
  EXPECT_EQ(g.mode.text(), "layer");
  EXPECT_EQ(g.focus, "S");
}

}  // namespace
}  // namespace borvane::scene
