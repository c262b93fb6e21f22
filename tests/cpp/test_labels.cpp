// Text widths, box sizes, member lines and edge-label placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "model_generator.hpp"
#include "scene/labels/edge_labels.hpp"
#include "scene/labels/label_rescue.hpp"
#include "scene/text/class_box.hpp"
#include "scene/text/text_metrics.hpp"
#include "scene/views/uml.hpp"

namespace borvane::scene {
namespace {

constexpr double kEps = 1e-9;

// ---- widths and box sizes ----

TEST(TextWidth, PerCharacterClassesAndWidestLine) {
  struct Case {
    std::string text;
    double font;
    double width;
  };
  const std::vector<Case> cases{
      {"API", 13, 25.74},
      {"[container] API", 13, 25.74 + 65.52 + 15.6},
      {"az09", 10, 22.4},
      {"a b!", 10, 5.6 * 2 + 4 * 2},
      {"\u00C4\u65E5", 11, 8.8},  // non-ASCII letters count as "other"
      {"a\nBC\r\n", 10, 13.2},
      {"", 13, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(text_width(c.text, c.font), c.width, kEps) << c.text;
}

TEST(HeaderMinWidth, PaddingPlusTheBracketedLayerAndName) {
  EXPECT_NEAR(header_min_width("API", "container"), 154.86, kEps);
  EXPECT_NEAR(header_min_width("", ""), 48 + 3 * 5.2, kEps);
}

TEST(LeafSizeForText, FitsTheTextButNeverBelowTheKindMinimum) {
  struct Case {
    std::string name, caption;
    double min_w, min_h;
    BoxSize size;
  };
  const std::vector<Case> cases{
      {"Bob", "person", 160, 0, {164, 72}},
      {std::string(20, 'W'), "person", 160, 90, {171.6 + 40, 90}},
      {"db", std::string(40, 'c'), 120, 72, {40 * 6.16 + 40, 72}},
      {"", "", 20, 10, {40, 72}},
  };
  for (const Case& c : cases) {
    BoxSize got = leaf_size_for_text(c.name, c.caption, c.min_w, c.min_h);
    EXPECT_NEAR(got.w, c.size.w, kEps) << c.name;
    EXPECT_NEAR(got.h, c.size.h, kEps) << c.name;
  }
}

TEST(TextAabb, StartsLeftOfAndAboveTheBaseline) {
  struct Case {
    std::string text;
    Aabb box;
  };
  const std::vector<Case> cases{
      {"Ab", {98, 41.5, 118.2, 53.5}},
      {"", {98, 41.5, 106, 53.5}},
      {"a\nbb", {98, 41.5, 117.2, 65.5}},
  };
  for (const Case& c : cases) {
    Aabb got = text_aabb(100, 50, 10, c.text);
    EXPECT_NEAR(got.min_x, c.box.min_x, kEps) << c.text;
    EXPECT_NEAR(got.min_y, c.box.min_y, kEps) << c.text;
    EXPECT_NEAR(got.max_x, c.box.max_x, kEps) << c.text;
    EXPECT_NEAR(got.max_y, c.box.max_y, kEps) << c.text;
  }
}

TEST(ClassBoxSize, WidestTextPlusPaddingAndLinesOfSixteen) {
  struct Case {
    std::string name;
    std::optional<std::string> stereotype;
    std::vector<std::string> members;
    BoxSize size;
  };
  const std::vector<Case> cases{
      {"Repo", std::nullopt, {}, {180, 88}},
      {"Repo", "Interface", {"+a()", "+b()", "+c()"}, {180, 120}},
      {"Repo", std::nullopt, {"+" + std::string(30, 'a')}, {4.4 + 30 * 6.16 + 40, 88}},
      {std::string(20, 'W'), std::nullopt, {"+x"}, {171.6 + 40, 88}},
      {"R", std::string(25, 'x'), {"-a", "-b", "-c", "-d", "-e"}, {8.8 + 25 * 6.16 + 40, 152}},
  };
  for (const Case& c : cases) {
    BoxSize got = class_box_size(c.name, c.stereotype, c.members);
    EXPECT_NEAR(got.w, c.size.w, kEps) << c.name;
    EXPECT_NEAR(got.h, c.size.h, kEps) << c.name;
  }
}

// ---- member lines ----

TEST(SanitizeMemberLine, VisibilityThenCamelNameThenSignatureOrType) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"- user_id : int", "-userId: int"},
      {"+ get_name(id: int) str", "+getName(id: int) str"},
      {"  # find_all_by ( user_id )  ", "#findAllBy( user_id )"},
      {"~ __init__", "~init"},
      {"+XML_code", "+XMLCode"},
      {"# count:", "#count"},
      {"+ a_b: x: y", "+aB: x: y"},
      {"+", "+"},
      {"* dropped", ""},
      {"user_id", ""},
      {"", ""},
      {" \t ", ""},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(sanitize_member_line(line), expected) << line;
}

TEST(SnakeIdentToCamel, UpperCasesTheHeadOfEveryLaterPiece) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"get_user_name", "getUserName"},
      {"__init__", "init"},
      {"XML_code", "XMLCode"},
      {"a__b", "aB"},
      {"a_1b", "a1b"},
      {"", ""},
      {"_", ""},
      {"stra\u00DFe_gr\u00F6\u00DFe", "stra\u00DFeGr\u00F6\u00DFe"},
      {"a_\u00DF", "aSS"},                     // sharp s upper-cases to two letters
      {"a_\u00E9t\u00E9", "a\u00C9t\u00E9"},   // Latin-1
      {"a_\u0149", "a\u02BCN"},                // n preceded by apostrophe
      {"a_\u01C6", "a\u01C4"},                 // dz digraph: upper, not title case
      {"a_\u0101", "a\u0100"},                 // Latin Extended-A pairs
      {"a_\u03AC\u03B2", "a\u0386\u03B2"},     // Greek with tonos
      {"a_\u03C2", "a\u03A3"},                 // final sigma
      {"a_\u1F80", "a\u1F08\u0399"},           // Greek Extended with ypogegrammeni
      {"a_\u0436", "a\u0416"},                 // Cyrillic
      {"a_\u0561", "a\u0531"},                 // Armenian
      {"a_\u10D0", "a\u1C90"},                 // Georgian Mkhedruli to Mtavruli
      {"a_\uFB01", "aFI"},                     // ligature
      {"a_\uFF41", "a\uFF21"},                 // full-width
      {"a_\U00010428", "a\U00010400"},         // Deseret
      {"a_\u65E5", "a\u65E5"},                 // no case
      {"a_\u00C4", "a\u00C4"},                 // already upper case
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(snake_ident_to_camel(name), expected) << name;
}

TEST(ClassMembersFor, SanitisedLinesOfTheElement) {
  domain::Element e;
  e.kind = domain::ElementKind::Code;
  domain::CodeMember find{domain::CodeMemberKind::Method, "+", "find_all", {{"id", "Id", false}}, "Item",
                          std::nullopt};
  domain::CodeMember hidden{domain::CodeMemberKind::Field, "", "no_mark", {}, std::nullopt, "int"};
  domain::CodeMember field{domain::CodeMemberKind::Field, "-", "user_id", {}, std::nullopt, "int"};
  e.members = {find, hidden, field};
  EXPECT_EQ(class_members_for(e), (std::vector<std::string>{"+findAll(id: Id) Item", "-userId: int"}));

  domain::Element described;
  described.kind = domain::ElementKind::Code;
  described.description = "+ get_x(); - y_z : int";
  EXPECT_EQ(class_members_for(described), (std::vector<std::string>{"+getX()", "-yZ: int"}));
}

// ---- label placement ----

SceneEdge routed(std::string id, std::string from, std::string to, std::string label,
                 std::vector<std::pair<double, double>> points) {
  SceneEdge e;
  e.id = std::move(id);
  e.from = std::move(from);
  e.to = std::move(to);
  e.label = std::move(label);
  e.points = std::move(points);
  e.label_x = -1;
  e.label_y = -1;
  return e;
}

SceneNode box(std::string id, double x, double y, double w, double h, bool group = false) {
  SceneNode n;
  n.id = std::move(id);
  n.x = x;
  n.y = y;
  n.w = w;
  n.h = h;
  n.group = group;
  return n;
}

struct Placed {
  double x, y;
};

Placed place_one(SceneEdge edge, const std::vector<SceneNode>& nodes, const std::vector<ScenePort>& ports = {}) {
  std::vector<SceneEdge> edges{std::move(edge)};
  place_edge_labels(edges, nodes, ports);
  return {edges[0].label_x, edges[0].label_y};
}

void expect_at(Placed got, double x, double y) {
  EXPECT_NEAR(got.x, x, kEps);
  EXPECT_NEAR(got.y, y, kEps);
}

TEST(PlaceEdgeLabels, FirstChoiceOnTheAnchorSegment) {
  struct Case {
    std::vector<std::pair<double, double>> points;
    double x, y;
  };
  // "calls" is 28 wide at font 10.
  const std::vector<Case> cases{
      {{{0, 100}, {400, 100}}, 186, 86},              // centred 14 above a horizontal segment
      {{{100, 0}, {100, 400}}, 64, 200},              // 8 left of a vertical one
      {{{0, 0}, {0, 200}, {100, 200}}, 36, 186},      // horizontal counts three times
      {{{0, 0}, {0, 400}, {100, 400}}, -36, 200},     // unless the vertical is longer still
      {{{0, 0}, {0, 300}, {0, 300}, {0, 600}}, -36, 150},  // the first of equals
  };
  for (const Case& c : cases) expect_at(place_one(routed("e", "a", "b", "calls", c.points), {}), c.x, c.y);
}

TEST(PlaceEdgeLabels, HorizontalSegmentBlockedAboveGoesBelow) {
  // A card just above the midpoint blocks both rows above the segment.
  std::vector<SceneNode> nodes{box("card", 150, 40, 100, 40)};
  expect_at(place_one(routed("e", "a", "b", "calls", {{0, 100}, {400, 100}}), nodes), 186, 116);
}

TEST(PlaceEdgeLabels, VerticalSegmentBlockedLeftGoesRight) {
  std::vector<SceneNode> nodes{box("wall", 0, 0, 90, 400)};
  expect_at(place_one(routed("e", "a", "b", "calls", {{100, 0}, {100, 400}}), nodes), 110, 200);
}

TEST(PlaceEdgeLabels, OwnNodesAndTheirPortsDoNotBlock) {
  const std::vector<std::pair<double, double>> route{{0, 100}, {400, 100}};
  std::vector<SceneNode> own{box("a", 150, 50, 100, 100)};
  expect_at(place_one(routed("e", "a", "b", "calls", route), own), 186, 86);
  std::vector<SceneNode> foreign{box("c", 150, 50, 100, 100)};
  Placed moved = place_one(routed("e", "a", "b", "calls", route), foreign);
  EXPECT_FALSE(std::abs(moved.x - 186) < kEps && std::abs(moved.y - 86) < kEps);

  std::vector<ScenePort> own_port{{"b:n:0", "b", 200, 86}};
  expect_at(place_one(routed("e", "a", "b", "calls", route), {}, own_port), 186, 86);
  std::vector<ScenePort> foreign_port{{"c:n:0", "c", 200, 86}};
  moved = place_one(routed("e", "a", "b", "calls", route), {}, foreign_port);
  EXPECT_FALSE(std::abs(moved.x - 186) < kEps && std::abs(moved.y - 86) < kEps);
}

TEST(PlaceEdgeLabels, FramesBlockOnlyTheirBorderBands) {
  const std::vector<std::pair<double, double>> route{{100, 200}, {500, 200}};
  expect_at(place_one(routed("e", "a", "b", "calls", route), {box("f", 0, 0, 600, 400, true)}), 286, 186);
  // The header band: a label right under the frame's top edge is pushed down.
  Placed below_header =
      place_one(routed("e", "a", "b", "calls", {{100, 50}, {500, 50}}), {box("f", 0, 0, 600, 400, true)});
  EXPECT_NEAR(below_header.y, 66, kEps);
}

TEST(PlaceEdgeLabels, FallbackStillPlacesAndLaterLabelsAvoidIt) {
  // "big" covers every candidate of edge A, so A falls back to the spot above
  // its midpoint. B starts at "big" (so ignores it) but must avoid A's label.
  std::vector<SceneNode> nodes{box("big", 100, 0, 200, 200)};
  std::vector<SceneEdge> edges{
      routed("B", "big", "b2", "BB", {{250, 20}, {250, 180}}),
      routed("A", "a1", "a2", "AAAAAAAAAA", {{0, 100}, {400, 100}}),
  };
  place_edge_labels(edges, nodes, {});
  expect_at({edges[1].label_x, edges[1].label_y}, 167, 84);
  // B's first choices (left of the midpoint and 0.4 along) touch A's box;
  // 0.6 along the segment is free.
  expect_at({edges[0].label_x, edges[0].label_y}, 226.8, 116);
}

TEST(PlaceEdgeLabels, EqualLengthLabelsArePlacedInIdOrder) {
  const std::vector<std::pair<double, double>> route{{0, 100}, {400, 100}};
  std::vector<SceneEdge> edges{routed("b", "x", "y", "zw", route), routed("a", "x", "y", "xy", route)};
  place_edge_labels(edges, {}, {});
  expect_at({edges[1].label_x, edges[1].label_y}, 194.4, 86);
  expect_at({edges[0].label_x, edges[0].label_y}, 154.4, 86);
}

TEST(PlaceEdgeLabels, LabelsAlreadyInPlaceAreKeptClearOf) {
  // The same two labels as above, the first already in place elsewhere: the
  // second avoids it exactly as if the placer had put it there.
  const std::vector<std::pair<double, double>> route{{0, 100}, {400, 100}};
  std::vector<SceneEdge> both{routed("b", "x", "y", "zw", route), routed("a", "x", "y", "xy", route)};
  place_edge_labels(both, {}, {});
  std::vector<SceneEdge> second{both[0]};
  second[0].label_x = second[0].label_y = -1;
  const Aabb first_box = text_aabb(both[1].label_x, both[1].label_y, kEdgeLabelFont, "xy");
  place_edge_labels(second, {}, {}, std::vector<Aabb>{first_box});
  expect_at({second[0].label_x, second[0].label_y}, both[0].label_x, both[0].label_y);
}

TEST(PlaceEdgeLabels, UnroutedOrBlankEdgesKeepTheirPosition) {
  std::vector<SceneEdge> edges{
      routed("blank", "a", "b", " \n\t", {{0, 0}, {100, 0}}),
      routed("empty", "a", "b", "", {{0, 0}, {100, 0}}),
      routed("point", "a", "b", "calls", {{5, 5}}),
      routed("none", "a", "b", "calls", {}),
  };
  place_edge_labels(edges, {}, {});
  for (const SceneEdge& e : edges) {
    EXPECT_EQ(e.label_x, -1) << e.id;
    EXPECT_EQ(e.label_y, -1) << e.id;
  }
}

// ---- rescue of labels that still cover something ----

bool strictly_apart(const SceneEdge& e, const Aabb& other) {
  return !strictly_overlaps(text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label), other);
}

// The fallback of the placer leaves A's label on "big"; the rescue moves it
// next to its route where it covers nothing, and leaves B, which covers
// nothing, where it is.
TEST(RescueCoveringLabels, OnlyCoveringLabelsMoveAndStayNearTheirRoute) {
  std::vector<SceneNode> nodes{box("big", 100, 0, 200, 200)};
  std::vector<SceneEdge> edges{
      routed("B", "b1", "b2", "BB", {{350, 20}, {350, 180}}),
      routed("A", "a1", "a2", "AAAAAAAAAA", {{0, 100}, {400, 100}}),
  };
  place_edge_labels(edges, nodes, {});
  const SceneEdge b_before = edges[0];
  EXPECT_EQ(rescue_covering_labels(edges, nodes, {}), 1u);
  EXPECT_EQ(edges[0].label_x, b_before.label_x);
  EXPECT_EQ(edges[0].label_y, b_before.label_y);
  const SceneEdge& a = edges[1];
  EXPECT_TRUE(strictly_apart(a, Aabb::from_rect(100, 0, 200, 200).expanded(4)));
  EXPECT_TRUE(strictly_apart(a, text_aabb(b_before.label_x, b_before.label_y, kEdgeLabelFont, "BB")));
  // Beside its route: left or right of "big", within a label's height.
  EXPECT_NEAR(a.label_y, 100, 40);
  // Nothing left to move.
  EXPECT_EQ(rescue_covering_labels(edges, nodes, {}), 0u);
}

TEST(RescueCoveringLabels, OverlappingLabelsArePulledApart) {
  const std::vector<std::pair<double, double>> route{{0, 100}, {400, 100}};
  std::vector<SceneEdge> edges{routed("a", "x", "y", "first", route), routed("b", "x", "y", "other", route)};
  for (SceneEdge& e : edges) {
    e.label_x = 180;
    e.label_y = 86;
  }
  EXPECT_EQ(rescue_covering_labels(edges, {}, {}), 1u);
  EXPECT_EQ(edges[0].label_x, 180);  // "a" comes first (equal lengths, id order)
  EXPECT_TRUE(strictly_apart(edges[1], text_aabb(180, 86, kEdgeLabelFont, "first")));
}

// A label just below the part of a foreign frame's header that the placer
// keeps clear still covers the header as drawn (48 high): the rescue moves
// it off.
TEST(RescueCoveringLabels, LabelsKeepOffTheWholeHeaderOfAFrame) {
  const std::vector<SceneNode> nodes{box("frame", 0, 0, 400, 300, true)};
  std::vector<SceneEdge> edges{routed("a", "x", "y", "calls", {{100, -20}, {300, -20}})};
  edges[0].label_x = 180;
  edges[0].label_y = 53;  // the label's box spans y 44.5 .. 56.5
  EXPECT_EQ(rescue_covering_labels(edges, nodes, {}), 1u);
  EXPECT_TRUE(strictly_apart(edges[0], Aabb::from_rect(0, 0, 400, 48)));
}

// A label may lie on its own end's port and frame, but a label on its own
// end's card hides the card's name: the rescue moves it beside its route.
TEST(RescueCoveringLabels, LabelsMoveOffTheirOwnEndCards) {
  const std::vector<SceneNode> nodes{box("a", 0, 0, 100, 60), box("b", 300, 0, 100, 60)};
  std::vector<SceneEdge> edges{routed("e", "a", "b", "calls", {{100, 30}, {300, 30}})};
  edges[0].label_x = 290;
  edges[0].label_y = 20;  // over b's left edge
  EXPECT_EQ(rescue_covering_labels(edges, nodes, {}), 1u);
  for (const SceneNode& n : nodes) EXPECT_TRUE(strictly_apart(edges[0], Aabb::from_rect(n.x, n.y, n.w, n.h))) << n.id;
  EXPECT_NEAR(edges[0].label_y, 30, 40);
}

// ---- property: seeded generated scenes ----

struct Anchor {
  double mx, my;
  bool horizontal;
};

// The anchor segment, restated: the longest segment with horizontal ones
// counting three times, the first of equals.
Anchor anchor_of(const SceneEdge& e) {
  Anchor best{};
  double best_weight = -1;
  for (std::size_t i = 0; i + 1 < e.points.size(); ++i) {
    auto [x1, y1] = e.points[i];
    auto [x2, y2] = e.points[i + 1];
    bool horizontal = std::abs(y2 - y1) < 1;
    double weight = (std::abs(x2 - x1) + std::abs(y2 - y1)) * (horizontal ? 3 : 1);
    if (weight > best_weight) {
      best = {(x1 + x2) / 2, (y1 + y2) / 2, horizontal};
      best_weight = weight;
    }
  }
  return best;
}

bool overlaps(const Aabb& a, const Aabb& b) {
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

Aabb grown_label_box(const SceneEdge& e) {
  Aabb b = text_aabb(e.label_x, e.label_y, 10, e.label);
  return {b.min_x - 6, b.min_y - 6, b.max_x + 6, b.max_y + 6};
}

struct GeneratedScene {
  double width = 2000, height = 1500;
  std::vector<SceneNode> nodes;
  std::vector<ScenePort> ports;
  std::vector<SceneEdge> edges;
};

// Everything a label can be anchored to keeps 420 from the border: more than
// a label of up to 24 characters (and a few lines) reaches from its segment's
// midpoint.
GeneratedScene generate(unsigned seed) {
  constexpr double kMargin = 420;
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto count = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  GeneratedScene s;
  double right = s.width - kMargin, bottom = s.height - kMargin;

  int node_count = count(0, 30);
  for (int i = 0; i < node_count; ++i) {
    double w = uniform(40, 300), h = uniform(30, 200);
    double x = uniform(kMargin, right - w), y = uniform(kMargin, bottom - h);
    s.nodes.push_back(box("n" + std::to_string(i), x, y, w, h, count(0, 5) == 0));
    s.ports.push_back({"n" + std::to_string(i) + ":n:0", s.nodes.back().id, x + w / 2, y});
  }
  const std::vector<std::string> pieces{"A", "b", "7", " ", "-", "\u00E9", "\u65E5", "\n", "Z", "q"};
  int edge_count = count(0, 40);
  for (int i = 0; i < edge_count; ++i) {
    std::string label;
    for (int k = count(0, 24); k > 0; --k) label += pieces[static_cast<std::size_t>(count(0, 9))];
    std::vector<std::pair<double, double>> points;
    double x = uniform(kMargin, right), y = uniform(kMargin, bottom);
    points.emplace_back(x, y);
    for (int k = count(0, 4); k > 0; --k) {
      if (k % 2 == 0)
        x = uniform(kMargin, right);  // a horizontal step
      else
        y = uniform(kMargin, bottom);  // a vertical step
      points.emplace_back(x, y);
    }
    std::string from = node_count ? "n" + std::to_string(count(0, node_count - 1)) : "a";
    s.edges.push_back(routed("e" + std::to_string(count(0, 99)), from, "zz", label, points));
  }
  return s;
}

TEST(PlaceEdgeLabelsProperty, EveryPlacedLabelStaysNearItsSegmentAndInsideTheDrawing) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    GeneratedScene s = generate(seed);
    std::vector<SceneEdge> before = s.edges;
    place_edge_labels(s.edges, s.nodes, s.ports);

    std::vector<std::size_t> handled;
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
      const SceneEdge& e = s.edges[i];
      if (e.points.size() < 2 || e.label.find_first_not_of(" \n") == std::string::npos) {
        EXPECT_EQ(e.label_x, before[i].label_x);
        EXPECT_EQ(e.label_y, before[i].label_y);
        continue;
      }
      handled.push_back(i);
      Anchor a = anchor_of(e);
      double w = text_width(e.label, 10);
      EXPECT_LE(std::hypot(e.label_x + w / 2 - a.mx, e.label_y - a.my), w / 2 + 72 + kEps) << "seed " << seed;
      Aabb b = grown_label_box(e);
      EXPECT_TRUE(b.min_x >= 0 && b.min_y >= 0 && b.max_x <= s.width && b.max_y <= s.height)
          << "seed " << seed << " edge " << e.id;
    }

    // Two label boxes overlap only when the later one had nowhere free to go.
    std::stable_sort(handled.begin(), handled.end(), [&](std::size_t x, std::size_t y) {
      const SceneEdge& a = s.edges[x];
      const SceneEdge& b = s.edges[y];
      return a.label.size() != b.label.size() ? a.label.size() > b.label.size() : a.id < b.id;
    });
    for (std::size_t later = 1; later < handled.size(); ++later) {
      const SceneEdge& e = s.edges[handled[later]];
      Anchor a = anchor_of(e);
      double w = text_width(e.label, 10);
      bool fallback = std::abs(e.label_x - (a.mx - w / 2)) < kEps &&
                      std::abs(e.label_y - (a.horizontal ? a.my - 16 : a.my)) < kEps;
      if (fallback) continue;
      for (std::size_t earlier = 0; earlier < later; ++earlier)
        EXPECT_FALSE(overlaps(grown_label_box(e), grown_label_box(s.edges[handled[earlier]])))
            << "seed " << seed << " edges " << e.id << " and " << s.edges[handled[earlier]].id;
    }
  }
}

// The placement restated plainly: the anchor segment and candidates as
// listed, every candidate tested against every obstacle and every earlier
// label in a list. The placer indexes them; it must choose the same spots.
struct PlainSegment {
  double x1, y1, x2, y2, mx, my, length;
  bool horizontal;
};

PlainSegment plain_anchor(const SceneEdge& e) {
  PlainSegment best{};
  double best_weight = -1;
  for (std::size_t i = 0; i + 1 < e.points.size(); ++i) {
    auto [x1, y1] = e.points[i];
    auto [x2, y2] = e.points[i + 1];
    const bool horizontal = std::abs(y2 - y1) < 1;
    const double length = std::abs(x2 - x1) + std::abs(y2 - y1);
    const double weight = length * (horizontal ? 3 : 1);
    if (weight > best_weight) {
      best = {x1, y1, x2, y2, (x1 + x2) / 2, (y1 + y2) / 2, length, horizontal};
      best_weight = weight;
    }
  }
  return best;
}

struct PlainCandidate {
  double x, y, score;
};

std::vector<PlainCandidate> plain_candidates(const PlainSegment& s, double w) {
  std::vector<PlainCandidate> out;
  const double l = s.length;
  const double fractions[] = {0.5, 0.4, 0.6, 0.35, 0.65};
  if (s.horizontal) {
    out.push_back({s.mx - w / 2, s.my - 14, l + 1000});
    for (double f : fractions) {
      const double cx = s.x1 + (s.x2 - s.x1) * f - w / 2;
      out.insert(out.end(), {{cx, s.my - 14, l + 100}, {cx, s.my - 22, l + 80}, {cx, s.my + 16, l + 40},
                             {cx, s.my + 26, l + 20}});
    }
  } else {
    out.push_back({s.mx - w - 8, s.my, l + 1000});
    for (double f : fractions) {
      const double cy = s.y1 + (s.y2 - s.y1) * f;
      out.insert(out.end(), {{s.mx - 10 - w, cy, l + 90}, {s.mx + 10, cy, l + 70}});
    }
  }
  const double bx = s.mx - w / 2, by = s.my - 16;
  for (auto [d, score] : {std::pair{12.0, 29.0}, std::pair{24.0, 28.0}, std::pair{36.0, 27.0}})
    for (auto [dx, dy] : {std::pair{0.0, -d}, {d, -d}, {-d, -d}, {d, 0.0}, {-d, 0.0}, {0.0, d}})
      out.push_back({bx + dx, by + dy, score});
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  return out;
}

void plain_place_edge_labels(std::vector<SceneEdge>& edges, const std::vector<SceneNode>& nodes,
                             const std::vector<ScenePort>& ports) {
  std::vector<Aabb> placed;
  for (std::size_t index : label_placement_order(edges)) {
    SceneEdge& e = edges[index];
    if (e.points.size() < 2 || e.label.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    const auto blocked = [&](const Aabb& box) {
      for (const SceneNode& n : nodes)
        if (n.id != e.from && n.id != e.to)
          for (const Aabb& o : label_obstacles_of(n))
            if (overlaps(box, o)) return true;
      for (const ScenePort& p : ports)
        if (p.node_id != e.from && p.node_id != e.to && overlaps(box, port_square(p))) return true;
      return std::any_of(placed.begin(), placed.end(), [&](const Aabb& l) { return overlaps(box, l); });
    };
    const PlainSegment s = plain_anchor(e);
    const double w = text_width(e.label, 10);
    bool done = false;
    for (const PlainCandidate& c : plain_candidates(s, w)) {
      if (std::hypot(c.x + w / 2 - s.mx, c.y - s.my) > w / 2 + 72) continue;
      e.label_x = c.x;
      e.label_y = c.y;
      if (blocked(grown_label_box(e))) continue;
      done = true;
      break;
    }
    if (!done) {
      e.label_x = s.mx - w / 2;
      e.label_y = s.horizontal ? s.my - 16 : s.my;
    }
    placed.push_back(grown_label_box(e));
  }
}

// Generated scenes, and a wide one with many labels under one frame (the
// code view of a generated component), as the code view lays them out.
TEST(PlaceEdgeLabelsProperty, ChoosesTheSpotsOfThePlainPlacement) {
  std::vector<GeneratedScene> scenes;
  for (unsigned seed = 1; seed <= 200; ++seed) scenes.push_back(generate(seed));
  const bench::GeneratedModel m = bench::generate_code_component(150);
  const SceneGraph code = build_code_uml(m.elements, m.relationships, std::string(bench::kCodeComponentId));
  scenes.push_back({code.width, code.height, code.nodes, code.ports, code.edges});
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    GeneratedScene& s = scenes[i];
    std::vector<SceneEdge> plain = s.edges;
    place_edge_labels(s.edges, s.nodes, s.ports);
    plain_place_edge_labels(plain, s.nodes, s.ports);
    for (std::size_t k = 0; k < plain.size(); ++k) {
      EXPECT_NEAR(s.edges[k].label_x, plain[k].label_x, kEps) << "scene " << i << " edge " << k;
      EXPECT_NEAR(s.edges[k].label_y, plain[k].label_y, kEps) << "scene " << i << " edge " << k;
    }
  }
}

}  // namespace
}  // namespace borvane::scene
