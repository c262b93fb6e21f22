// The viewer's scene handling, built natively: the JSON reader, the scene
// reader into the engine's records, the box tree, the edge geometry with its
// label boxes (the engine's), the label clearance and the spatial index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/labels/edge_labels.hpp"
#include "scene/nested/trunk_notes.hpp"
#include "scene/text/text_metrics.hpp"
#include "viewer/json_value.hpp"
#include "viewer/label_clearance.hpp"
#include "viewer/loaded_scene.hpp"
#include "viewer/route_colours.hpp"
#include "viewer/text_table.hpp"

using namespace borvane::viewer;
using borvane::scene::ElementKind;
using borvane::scene::SceneGraph;

namespace {

// A system frame holding three boxes; one routed edge with a placed label,
// one unrouted edge, a port, and a box far away.
const char* const kScene = R"({"mode":"all","focus":null,"width":6000.0,"height":6000.0,"nodes":[
 {"id":"sys","kind":"software_system","layer":"context","name":"Shop","parent_id":null,"group":true,"depth":0,
  "x":0.0,"y":0.0,"w":400.0,"h":300.0,"members":[],"stereotype":null},
 {"id":"a","kind":"container","layer":"container","name":"API","parent_id":"sys","group":false,"depth":1,
  "x":20.0,"y":50.0,"w":100.0,"h":60.0,"members":[],"stereotype":null},
 {"id":"b","kind":"code","layer":"code","name":"Order","parent_id":"sys","group":false,"depth":1,
  "x":250.0,"y":50.0,"w":100.0,"h":60.0,"members":["+id: int","-total: Money"],"stereotype":"Base"},
 {"id":"c","kind":"container","layer":"container","name":"DB \u00e9\ud83d\ude00","parent_id":"sys","group":false,
  "depth":1,"x":20.0,"y":200.0,"w":100.0,"h":60.0,"members":[],"stereotype":null,"url":"https://example.com/c"},
 {"id":"far","kind":"person","layer":"context","name":"Far","parent_id":null,"group":false,"depth":0,
  "x":5000.0,"y":5000.0,"w":100.0,"h":60.0,"members":[],"stereotype":null}],
 "edges":[
 {"id":"e1","from":"a","to":"b","label":"calls","points":[[120.0,80.0],[250.0,80.0]],"from_port":"p1",
  "to_port":"","label_x":160.0,"label_y":70.0,"edge_kind":"extends"},
 {"id":"e2","from":"a","to":"c","label":"uses","points":[],"from_port":"","to_port":"","label_x":0.0,
  "label_y":0.0,"edge_kind":""}],
 "ports":[{"id":"p1","node_id":"a","x":120.0,"y":80.0}]})";

// Records a failure with the parser's message but still returns, so a caller gets whatever load
// produced, a null pointer when the JSON is refused.
std::unique_ptr<LoadedScene> load(const std::string& json = kScene) {
  std::string error;
  auto loaded = LoadedScene::load(json, error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

// The index numbers nodes first, then edges from first_edge(), then ports from first_port(). Each
// primitive is sorted into one range by those two bounds and rebased by subtracting the range's
// start. Node numbers are used directly, so if first_edge() is 5, as kScene's five nodes would
// make it, primitive 6 becomes "edge:e2".
std::vector<std::string> ids_of(const LoadedScene& loaded, const std::vector<std::uint32_t>& primitives) {
  std::vector<std::string> out;
  const auto& s = loaded.graph();
  for (std::uint32_t p : primitives) {
    if (p < loaded.index().first_edge()) out.push_back("node:" + s.nodes[p].id);
    else if (p < loaded.index().first_port()) out.push_back("edge:" + s.edges[p - loaded.index().first_edge()].id);
    else out.push_back("port:" + s.ports[p - loaded.index().first_port()].id);
  }
  return out;
}

// Strict comparisons mean that boxes which only share a border or a corner do not overlap, so a
// label placed flush against a card still passes.
bool overlap(const Aabb& p, const Aabb& q) {
  return p.min_x < q.max_x && q.min_x < p.max_x && p.min_y < q.max_y && q.min_y < p.max_y;
}

}  // namespace

TEST(ViewerJson, ReadsValuesAndEscapes) {
  JsonValue v;
  std::string error;
  ASSERT_TRUE(parse_json(R"( {"n":-1.5e2,"s":"a\"\\\/\n\u00e9\ud83d\ude00\ud800","t":true,"z":null,"l":[1,[]],"o":{}} )",
                         v, error))
      << error;
  // -1.5e2 is -1.5 × 100, so -150.
  EXPECT_EQ(v.number_or("n", 0), -150);
  // The lone surrogate comes out as U+FFFD, the replacement character (EF BF BD), instead of
  // failing the parse.
  EXPECT_EQ(v.text_or("s", ""), "a\"\\/\n\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbd");
  EXPECT_TRUE(v.bool_or("t", false));
  // A JSON null is kept as a member of type Null, not treated as missing, so find returns it.
  EXPECT_EQ(v.find("z")->type, JsonValue::Type::Null);
  // The nested empty array counts as an item, so [1,[]] has two.
  EXPECT_EQ(v.find("l")->items.size(), 2u);
  EXPECT_EQ(v.number_or("s", 7), 7);  // a member of another type falls back
}

TEST(ViewerJson, RefusesBrokenDocuments) {
  // Balanced and otherwise well formed, so 300 levels can fail only because the parser limits
  // nesting depth.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // In order: empty input, unclosed object, trailing comma, missing comma, unterminated string,
  // unknown escape, cut-off literal, a second top-level value, a key without a value, a raw
  // newline in a string, and a lone minus sign.
  for (const std::string text : {"", "{", "{\"a\":1,}", "[1 2]", "\"open", "\"bad \\x\"", "tru", "1 2", "{\"a\"}",
                                 "\"a\nb\"", "-", deep.c_str()}) {
    JsonValue v;
    std::string error;
    EXPECT_FALSE(parse_json(text, v, error)) << text;
    // Every refusal, whatever its cause, has to name the byte where it stopped.
    EXPECT_NE(error.find(" at byte "), std::string::npos) << text;
  }
}

TEST(ViewerScene, ReadsTheEnginesRecords) {
  auto loaded = load();
  const SceneGraph& s = loaded->graph();
  EXPECT_EQ(s.mode, borvane::scene::ViewMode::All);
  ASSERT_EQ(s.nodes.size(), 5u);
  EXPECT_TRUE(s.nodes[0].group);
  EXPECT_EQ(s.nodes[0].kind, ElementKind::SoftwareSystem);
  EXPECT_EQ(s.nodes[1].parent_id, "sys");
  EXPECT_EQ(s.nodes[1].depth, 1u);
  // box_of turns x, y, w, h into corners: 250+100 = 350 and 50+60 = 110.
  EXPECT_EQ(box_of(s.nodes[2]), (Aabb{250, 50, 350, 110}));
  EXPECT_EQ(s.nodes[2].members, (std::vector<std::string>{"+id: int", "-total: Money"}));
  EXPECT_EQ(s.nodes[2].stereotype, "Base");
  EXPECT_EQ(s.nodes[3].name, "DB \xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(s.nodes[3].url, "https://example.com/c");
  // An absent url stays an empty optional, not an empty string.
  EXPECT_FALSE(s.nodes[0].url.has_value());
  ASSERT_EQ(s.edges.size(), 2u);
  EXPECT_EQ(s.edges[0].points, (std::vector<Point>{{120, 80}, {250, 80}}));
  EXPECT_EQ(s.edges[0].edge_kind, borvane::scene::EdgeKind::Extends);
  ASSERT_EQ(s.ports.size(), 1u);
  EXPECT_EQ(s.ports[0].node_id, "a");
}

// Each bad field falls back on its own, and the read as a whole still succeeds.
TEST(ViewerScene, ToleratesMissingAndMistypedFields) {
  SceneGraph s;
  std::string error;
  // "odd" mode, "robot" kind, a numeric layer, a string x, a negative w, the number 1 as group,
  // and a non-string member are all tolerated. So are the bare 7 among the nodes, an object in
  // place of the edge list, and a port x of 1e400, which overflows a double.
  ASSERT_TRUE(read_scene(R"({"mode":"odd","nodes":[{"id":"x","kind":"robot","layer":7,"x":"left","w":-5,"group":1,
    "members":[3,"ok"]},7],"edges":{},"ports":[{"id":"p","x":1e400}]})", s, error));
  ASSERT_EQ(s.nodes.size(), 1u);
  EXPECT_EQ(s.mode, borvane::scene::ViewMode::Layer);
  EXPECT_EQ(s.nodes[0].kind, ElementKind::External);
  EXPECT_EQ(s.nodes[0].layer, borvane::scene::SceneLayer::Context);
  // x falls back to 0, and the negative width comes out as 0 rather than -5, so every corner is 0.
  EXPECT_EQ(box_of(s.nodes[0]), (Aabb{0, 0, 0, 0}));
  EXPECT_FALSE(s.nodes[0].group);
  EXPECT_EQ(s.nodes[0].members, std::vector<std::string>{"ok"});
  EXPECT_TRUE(s.edges.empty());
  // Only a top level that is not an object makes the read fail.
  EXPECT_FALSE(read_scene("[1]", s, error));
  EXPECT_EQ(error, "the scene is not a JSON object");
}

TEST(ViewerTree, ParentsChildrenAndEdgesByIndex) {
  // b's parent is missing; c and d are each other's parents (a cycle); a self-parent.
  auto loaded = load(R"({"nodes":[{"id":"a"},{"id":"b","parent_id":"zz"},{"id":"c","parent_id":"d"},
    {"id":"d","parent_id":"c"},{"id":"e","parent_id":"a"},{"id":"s","parent_id":"s"}],
    "edges":[{"id":"1","from":"e","to":"b"},{"id":"2","from":"a","to":"nowhere"}]})");
  const SceneTree& t = loaded->tree();
  EXPECT_EQ(t.node("e"), 4);
  EXPECT_EQ(t.node("zz"), kNone);
  EXPECT_EQ(t.parent(4), 0);
  // A parent id that names no node leaves the node without a parent.
  EXPECT_EQ(t.parent(1), kNone);
  // Exactly one link of the c/d cycle is dropped; the test does not fix which one.
  EXPECT_TRUE(t.parent(2) == kNone || t.parent(3) == kNone);  // the cycle is cut once
  // A node naming itself as parent gets no parent.
  EXPECT_EQ(t.parent(5), kNone);
  EXPECT_EQ(t.children(0), std::vector<std::uint32_t>{4});
  EXPECT_EQ(t.edges_at(4), std::vector<std::uint32_t>{0});
  // Edge 0 runs from e, a's child, yet only edge 1 is listed at a, so edges_at counts only an
  // edge's own ends and does not climb to ancestors.
  EXPECT_EQ(t.edges_at(0), std::vector<std::uint32_t>{1});
  // An edge end that names no node resolves to kNone.
  EXPECT_EQ(t.to(1), kNone);
  EXPECT_TRUE(t.holds(0, 4));
  // holds takes the ancestor first: a holds e, and not the reverse.
  EXPECT_FALSE(t.holds(4, 0));
}

TEST(ViewerGeometry, UnroutedEdgesRunBorderToBorder) {
  // Centres (50,25) and (250,25): the centre line leaves the first box at x=100 and enters the
  // second at x=200.
  const auto side = border_to_border({0, 0, 100, 50}, {200, 0, 300, 50});
  ASSERT_TRUE(side);
  EXPECT_EQ(side->first, (Point{100, 25}));
  EXPECT_EQ(side->second, (Point{200, 25}));
  // Centres (50,50) and (250,450). The line leaves the first box's bottom at t = 50/400 = 0.125,
  // so x = 50 + 0.125×200 = 75. It enters the second box's top at t = 0.875, so x = 225.
  const auto diagonal = border_to_border({0, 0, 100, 100}, {200, 400, 300, 500});
  ASSERT_TRUE(diagonal);
  EXPECT_EQ(diagonal->first, (Point{75, 100}));
  EXPECT_EQ(diagonal->second, (Point{225, 400}));
  // Overlapping boxes have no border-to-border segment.
  EXPECT_FALSE(border_to_border({0, 0, 100, 100}, {50, 50, 150, 150}));
}

TEST(ViewerGeometry, LabelBoxesAreTheEnginesAndUnplacedLabelsArePlacedByItsPlacer) {
  auto loaded = load();
  const auto& edges = loaded->edges();
  ASSERT_TRUE(edges[0].label);
  EXPECT_EQ(edges[0].label->x, 160);
  EXPECT_EQ(edges[0].label->box, borvane::scene::text_aabb(160, 70, borvane::scene::kEdgeLabelFont, "calls"));
  EXPECT_EQ(edges[0].route, (std::vector<Point>{{120, 80}, {250, 80}}));
  // The straight a -> c edge runs down x = 70 from 110 to 200; the engine's placer puts its label.
  EXPECT_EQ(edges[1].route, (std::vector<Point>{{70, 110}, {70, 200}}));
  // The placer is rerun by hand on e2 alone, with its straight route and with e1's placed label
  // box as an obstacle. An equal result shows the viewer places unplaced labels the same way.
  std::vector<borvane::scene::SceneEdge> alone{loaded->graph().edges[1]};
  alone[0].points = edges[1].route;
  borvane::scene::place_edge_labels(alone, loaded->graph().nodes, loaded->graph().ports,
                                    std::vector<Aabb>{edges[0].label->box});
  ASSERT_TRUE(edges[1].label);
  EXPECT_EQ(edges[1].label->x, alone[0].label_x);
  EXPECT_EQ(edges[1].label->y, alone[0].label_y);
}

TEST(ViewerGeometry, TrunkLabelsAreDrawnAsTheEnginesNotes) {
  // Two containers of one system: the routed edge between them is a trunk, its label a note.
  const std::string nodes = R"("nodes":[{"id":"s","kind":"software_system","group":true,"x":0,"y":0,"w":500,"h":200},
    {"id":"A","kind":"container","parent_id":"s","x":20,"y":50,"w":100,"h":100},
    {"id":"B","kind":"container","parent_id":"s","x":350,"y":50,"w":100,"h":100}],
    "edges":[{"id":"e","from":"A","to":"B","label":"A -> B\nuses","points":[[120,100],[350,100]],
              "label_x":200,"label_y":86}]})";
  // In "all" mode the routed edge between two containers of one system is drawn as a note; in
  // "layer" mode the same edge keeps a plain label.
  auto nested = load("{\"mode\":\"all\"," + nodes);
  EXPECT_TRUE(nested->edges()[0].note);
  EXPECT_EQ(nested->edges()[0].label->box, borvane::scene::nested::note_box("A -> B\nuses", 200, 86));
  auto layer = load("{\"mode\":\"layer\"," + nodes);
  EXPECT_FALSE(layer->edges()[0].note);
}

TEST(ViewerLabels, FreeLabelsAvoidEachOther) {
  // Three edges without label positions between the same two boxes: one line, three labels.
  auto loaded = load(R"({"nodes":[{"id":"a","x":0,"y":0,"w":100,"h":50},{"id":"b","x":600,"y":0,"w":100,"h":50}],
    "edges":[{"id":"1","from":"a","to":"b","label":"first"},{"id":"2","from":"a","to":"b","label":"second"},
             {"id":"3","from":"a","to":"b","label":"third"}]})");
  const auto& edges = loaded->edges();
  // Three edges share one straight line with no label positions, yet each label is clear and no
  // two label boxes overlap.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_TRUE(edges[i].label_clear) << i;
    for (std::size_t j = i + 1; j < edges.size(); ++j) EXPECT_FALSE(overlap(edges[i].label->box, edges[j].label->box));
  }
}

TEST(ViewerLabels, ALabelOverABoxOrPortOrFarFromItsRouteIsPlacedAgainOrLeftUndrawn) {
  // One long route along y = 100 between a and b, a box c above its middle and a port.
  const std::string frame = R"({"nodes":[{"id":"a","x":0,"y":80,"w":40,"h":40},{"id":"b","x":760,"y":80,"w":40,"h":40},
    {"id":"c","x":300,"y":20,"w":200,"h":60}],"ports":[{"id":"p","node_id":"c","x":400,"y":80}],"edges":[)";
  struct Case {
    const char* name;
    double x, y;     // where the scene put the label
    bool moved;      // placed again
  };
  // Box c spans x 300..500 and y 20..80. (380,60) lies inside it, (396,86) is beside port p at
  // (400,80), and (200,300) lies 200 below the route at y=100. Only (200,90) is left where the
  // scene put it.
  for (const Case& c : {Case{"free", 200, 90, false}, Case{"on the box", 380, 60, true}, Case{"on the port", 396, 86, true},
                        Case{"far away", 200, 300, true}}) {
    // std::to_string writes "200.000000", which still reads back as exactly 200, so the exact
    // comparison below is meaningful.
    auto loaded = load(frame + R"({"id":"e","from":"a","to":"b","label":"talks","points":[[40,100],[760,100]],
      "label_x":)" + std::to_string(c.x) + ",\"label_y\":" + std::to_string(c.y) + "}]}");
    const DrawnEdge& e = loaded->edges()[0];
    ASSERT_TRUE(e.label_clear) << c.name;
    EXPECT_EQ(e.label->x != c.x || e.label->y != c.y, c.moved) << c.name;
    EXPECT_FALSE(overlap(e.label->box, {300, 20, 500, 80})) << c.name;
    EXPECT_FALSE(overlap(e.label->box, port_diamond_box(loaded->graph().ports[0]))) << c.name;
    // Wherever a label ends up, it stays within kLabelReach of its route.
    EXPECT_LE(distance_to_route(e.label->box, e.route), kLabelReach) << c.name;
  }
}

TEST(ViewerLabels, ALabelWithNoFreeSpotIsNotClear) {
  // A short route boxed in by cards on every side: no spot is free.
  auto loaded = load(R"({"nodes":[{"id":"a","x":0,"y":0,"w":100,"h":40},{"id":"b","x":130,"y":0,"w":100,"h":40},
    {"id":"top","x":-200,"y":-300,"w":600,"h":290},{"id":"bottom","x":-200,"y":50,"w":600,"h":300}],
    "edges":[{"id":"e","from":"a","to":"b","label":"a rather long label","points":[[100,20],[130,20]],
              "label_x":100,"label_y":10}]})");
  EXPECT_FALSE(loaded->edges()[0].label_clear);
  // The label stays in the scene, so it can be shown when the route is hovered or selected.
  EXPECT_TRUE(loaded->edges()[0].label);  // kept, for when the route is hovered or selected
}

TEST(ViewerColours, RoutesRunningTogetherDiffer) {
  // Three parallel routes 6 apart, and one far away that may reuse a colour.
  auto loaded = load(R"({"nodes":[],"edges":[
    {"id":"1","from":"a","to":"b","points":[[0,0],[500,0]]},{"id":"2","from":"a","to":"b","points":[[0,6],[500,6]]},
    {"id":"3","from":"a","to":"b","points":[[100,12],[400,12],[400,300]]},
    {"id":"far","from":"a","to":"b","points":[[0,900],[500,900]]}]})");
  const auto& colour = loaded->route_colours();
  EXPECT_NE(colour[0], colour[1]);
  EXPECT_NE(colour[1], colour[2]);
  EXPECT_NE(colour[0], colour[2]);
  // Route "far", 900 away, gets route 0's colour here.
  EXPECT_EQ(colour[3], colour[0]);
}

TEST(ViewerIndex, CullsToTheViewport) {
  auto loaded = load();
  const SceneIndex& index = loaded->index();
  using V = std::vector<std::string>;
  // Over the whole drawing: everything, nodes, then edges, then ports.
  EXPECT_EQ(ids_of(*loaded, index.cull({-10, -10, 6000, 6000})),
            (V{"node:sys", "node:a", "node:b", "node:c", "node:far", "edge:e1", "edge:e2", "port:p1"}));
  // The far corner only.
  EXPECT_EQ(ids_of(*loaded, index.cull({4900, 4900, 5200, 5200})), V{"node:far"});
  // The lower left of the frame: box c and the edge that ends there.
  EXPECT_EQ(ids_of(*loaded, index.cull({0, 190, 150, 280})), (V{"node:sys", "node:c", "edge:e2"}));
  // A viewport clear of everything returns nothing.
  EXPECT_TRUE(index.cull({-900, -900, -800, -800}).empty());
}

TEST(ViewerIndex, UndrawableEdgesAndFarBoxesAreNeverShown) {
  // A self-loop without a route, and a box far out with a size that would overflow.
  auto loaded = load(R"({"nodes":[{"id":"a","x":0,"y":0,"w":10,"h":10},{"id":"far","x":1e308,"y":0,"w":1e308,"h":5}],
    "edges":[{"id":"loop","from":"a","to":"a","label":"x"}]})");
  const SceneIndex& index = loaded->index();
  // The routeless self-loop is never returned by the index, even over its node.
  EXPECT_EQ(ids_of(*loaded, index.cull({-5, -5, 5, 5})), std::vector<std::string>{"node:a"});
  EXPECT_EQ(ids_of(*loaded, index.cull({-1e9, -1e9, 1e9, 1e9})), (std::vector<std::string>{"node:a", "node:far"}));
  EXPECT_TRUE(loaded->edges()[0].route.empty());
  // 1e308 + 1e308 would overflow to infinity. box_of caps max_x at 2e7, and the box still falls
  // inside the ±1e9 viewport above.
  EXPECT_EQ(box_of(loaded->graph().nodes[1]).max_x, 2e7);
}

TEST(ViewerTexts, OneBufferWithSpansInUtf16Units) {
  SceneGraph scene;
  std::string error;
  ASSERT_TRUE(read_scene(R"({"nodes":[{"id":"\u00e9\ud83d\ude00","kind":"person","layer":"context","name":"N",
    "members":["m"],"url":"u"}],"edges":[{"id":"e","from":"a","to":"b","label":"L","edge_kind":"assoc"}],
    "ports":[{"id":"p","node_id":"n"}]})", scene, error));
  // Every text of the scene goes into one UTF-8 buffer. Spans hold a start/end pair in UTF-16
  // units for each text slot, two numbers per slot.
  const TextTable table = text_table(scene);
  EXPECT_EQ(table.utf8, "\xc3\xa9\xf0\x9f\x98\x80" "personcontextN" "um" "eabLassoc" "pn");
  EXPECT_EQ(table.node_first, std::vector<std::uint32_t>{0});
  const auto span = [&](std::uint32_t k) { return std::pair{table.spans[2 * k], table.spans[2 * k + 1]}; };
  EXPECT_EQ(span(0), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));    // é is one unit, the emoji two
  // 3 + "person" (6) + "context" (7) = 16, so N spans 16..17.
  EXPECT_EQ(span(3), (std::pair<std::uint32_t, std::uint32_t>{16, 17}));  // the name
  EXPECT_EQ(span(4).first, kAbsentText);                                   // no parent
  // Url u takes 17..18 and the member m takes 18..19. Slots 5 and 6 lie between the parent and the
  // member.
  EXPECT_EQ(span(7), (std::pair<std::uint32_t, std::uint32_t>{18, 19}));  // the member after the url
  // One node uses slots 0..7. Edge e then uses five slots, for "e", "a", "b", "L" and "assoc", at
  // 8..12, so the port starts at 13.
  EXPECT_EQ(table.edge_first, 8u);
  EXPECT_EQ(table.port_first, 13u);
}
