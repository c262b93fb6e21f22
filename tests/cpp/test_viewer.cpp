// The viewer's geometry, built natively: the JSON reader, the scene reader,
// the edge geometry with its label spots, and the spatial index that culls
// the viewport and answers hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "viewer/edge_geometry.hpp"
#include "viewer/json_value.hpp"
#include "viewer/loaded_scene.hpp"
#include "viewer/text_table.hpp"
#include "viewer/trunk_notes.hpp"

using namespace borvane::viewer;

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

std::unique_ptr<LoadedScene> load(const std::string& json = kScene) {
  std::string error;
  auto loaded = LoadedScene::load(json, error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

std::vector<std::string> ids_of(const LoadedScene& loaded, const std::vector<std::uint32_t>& primitives) {
  std::vector<std::string> out;
  const auto& s = loaded.scene();
  for (std::uint32_t p : primitives) {
    if (p < loaded.index().first_edge()) out.push_back("node:" + s.nodes[p].id);
    else if (p < loaded.index().first_port()) out.push_back("edge:" + s.edges[p - loaded.index().first_edge()].id);
    else out.push_back("port:" + s.ports[p - loaded.index().first_port()].id);
  }
  return out;
}

}  // namespace

TEST(ViewerJson, ReadsValuesAndEscapes) {
  JsonValue v;
  std::string error;
  ASSERT_TRUE(parse_json(R"( {"n":-1.5e2,"s":"a\"\\\/\n\u00e9\ud83d\ude00\ud800","t":true,"z":null,"l":[1,[]],"o":{}} )",
                         v, error))
      << error;
  EXPECT_EQ(v.number_or("n", 0), -150);
  EXPECT_EQ(v.text_or("s", ""), "a\"\\/\n\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbd");
  EXPECT_TRUE(v.bool_or("t", false));
  EXPECT_EQ(v.find("z")->type, JsonValue::Type::Null);
  EXPECT_EQ(v.find("l")->items.size(), 2u);
  EXPECT_EQ(v.number_or("s", 7), 7);  // a member of another type falls back
}

TEST(ViewerJson, RefusesBrokenDocuments) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  for (const std::string text : {"", "{", "{\"a\":1,}", "[1 2]", "\"open", "\"bad \\x\"", "tru", "1 2", "{\"a\"}",
                                 "\"a\nb\"", "-", deep.c_str()}) {
    JsonValue v;
    std::string error;
    EXPECT_FALSE(parse_json(text, v, error)) << text;
    EXPECT_NE(error.find(" at byte "), std::string::npos) << text;
  }
}

TEST(ViewerScene, ReadsTheRecords) {
  auto loaded = load();
  const ViewerScene& s = loaded->scene();
  EXPECT_EQ(s.mode, "all");
  ASSERT_EQ(s.nodes.size(), 5u);
  EXPECT_TRUE(s.nodes[0].group);
  EXPECT_EQ(s.nodes[1].parent_id, "sys");
  EXPECT_EQ(s.nodes[1].depth, 1u);
  EXPECT_EQ(s.nodes[2].box, (Aabb{250, 50, 350, 110}));
  EXPECT_EQ(s.nodes[2].members, (std::vector<std::string>{"+id: int", "-total: Money"}));
  EXPECT_EQ(s.nodes[2].stereotype, "Base");
  EXPECT_EQ(s.nodes[3].name, "DB \xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(s.nodes[3].url, "https://example.com/c");
  EXPECT_FALSE(s.nodes[0].url.has_value());
  ASSERT_EQ(s.edges.size(), 2u);
  EXPECT_EQ(s.edges[0].points, (std::vector<Point>{{120, 80}, {250, 80}}));
  EXPECT_EQ(s.edges[0].edge_kind, "extends");
  ASSERT_EQ(s.ports.size(), 1u);
  EXPECT_EQ(s.ports[0].node_id, "a");
}

TEST(ViewerScene, ToleratesMissingAndMistypedFields) {
  ViewerScene s;
  std::string error;
  ASSERT_TRUE(read_scene(R"({"nodes":[{"id":"x","x":"left","w":-5,"group":1,"members":[3,"ok"]},7],"edges":{}})", s,
                         error));
  ASSERT_EQ(s.nodes.size(), 1u);
  EXPECT_EQ(s.nodes[0].box, (Aabb{0, 0, 0, 0}));
  EXPECT_FALSE(s.nodes[0].group);
  EXPECT_EQ(s.nodes[0].members, std::vector<std::string>{"ok"});
  EXPECT_TRUE(s.edges.empty());
  EXPECT_FALSE(read_scene("[1]", s, error));
  EXPECT_EQ(error, "the scene is not a JSON object");
}

TEST(ViewerGeometry, TextWidthUsesTheCharacterClasses) {
  EXPECT_DOUBLE_EQ(text_width("Ab1 \xc3\xa9", 10), 6.6 + 5.6 + 5.6 + 4.0 + 4.0);
  EXPECT_DOUBLE_EQ(text_width("a\nBB", 10), 13.2);
  EXPECT_EQ(text_box("a\nb", 10, 20, 10), (Aabb{8, 11.5, 8 + 5.6 + 8, 11.5 + 24}));
}

TEST(ViewerGeometry, UnroutedEdgesRunBorderToBorder) {
  const auto side = border_to_border({0, 0, 100, 50}, {200, 0, 300, 50});
  ASSERT_TRUE(side);
  EXPECT_EQ(side->first, (Point{100, 25}));
  EXPECT_EQ(side->second, (Point{200, 25}));
  const auto diagonal = border_to_border({0, 0, 100, 100}, {200, 400, 300, 500});
  ASSERT_TRUE(diagonal);
  EXPECT_EQ(diagonal->first, (Point{75, 100}));
  EXPECT_EQ(diagonal->second, (Point{225, 400}));
  EXPECT_FALSE(border_to_border({0, 0, 100, 100}, {50, 50, 150, 150}));
}

TEST(ViewerGeometry, LabelsKeepTheirPlaceOrGetOneOnTheLine) {
  auto loaded = load();
  const auto& edges = loaded->edges();
  ASSERT_TRUE(edges[0].label);
  EXPECT_EQ(edges[0].label->x, 160);
  EXPECT_EQ(edges[0].route, (std::vector<Point>{{120, 80}, {250, 80}}));
  // The straight a -> c edge runs down x = 70 from 110 to 200; its label is centred on it.
  EXPECT_EQ(edges[1].route, (std::vector<Point>{{70, 110}, {70, 200}}));
  ASSERT_TRUE(edges[1].label);
  const Aabb& box = edges[1].label->box;
  EXPECT_NEAR((box.min_x + box.max_x) / 2, 70 + 2, 1e-9);  // the box is 2 left of and 6 right of the text
  EXPECT_NEAR((box.min_y + box.max_y) / 2, 155, 1e-9);
}

TEST(ViewerGeometry, FreeLabelsAvoidEachOther) {
  // Three unlabelled-position edges between the same two boxes: one line, three labels.
  std::string json = R"({"nodes":[{"id":"a","x":0,"y":0,"w":100,"h":50},{"id":"b","x":600,"y":0,"w":100,"h":50}],
    "edges":[{"id":"1","from":"a","to":"b","label":"first"},{"id":"2","from":"a","to":"b","label":"second"},
             {"id":"3","from":"a","to":"b","label":"third"}]})";
  auto loaded = load(json);
  const auto& edges = loaded->edges();
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const Aabb& p = edges[i].label->box;
      const Aabb& q = edges[j].label->box;
      EXPECT_FALSE(p.min_x < q.max_x && q.min_x < p.max_x && p.min_y < q.max_y && q.min_y < p.max_y) << i << j;
    }
  }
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
  EXPECT_TRUE(index.cull({-900, -900, -800, -800}).empty());
}

TEST(ViewerIndex, UndrawableEdgesAndFarBoxesAreNeverShown) {
  // A self-loop without a route, and a box far out with a size that would overflow.
  auto loaded = load(R"({"nodes":[{"id":"a","x":0,"y":0,"w":10,"h":10},{"id":"far","x":1e308,"y":0,"w":1e308,"h":5}],
    "edges":[{"id":"loop","from":"a","to":"a","label":"x"}]})");
  const SceneIndex& index = loaded->index();
  EXPECT_EQ(ids_of(*loaded, index.cull({-5, -5, 5, 5})), std::vector<std::string>{"node:a"});
  EXPECT_EQ(ids_of(*loaded, index.cull({-1e9, -1e9, 1e9, 1e9})), (std::vector<std::string>{"node:a", "node:far"}));
  EXPECT_EQ(index.hit_edge(5, 5, 10), -1);
  EXPECT_EQ(loaded->scene().nodes[1].box.max_x, 2e7);
}

TEST(ViewerIndex, HitTests) {
  auto loaded = load();
  const SceneIndex& index = loaded->index();
  struct Case {
    double x, y;
    std::int32_t node;
  };
  for (const Case& c : {Case{30, 60, 1}, Case{120, 110, 1}, Case{300, 100, 2}, Case{200, 150, -1}, Case{-1, 0, -1},
                        Case{5050, 5030, 4}}) {
    EXPECT_EQ(index.hit_node(c.x, c.y), c.node) << c.x << "," << c.y;
  }
  EXPECT_EQ(index.hit_edge(180, 84, 5), 0);    // 4 below the route
  EXPECT_EQ(index.hit_edge(180, 90, 5), -1);   // 10 below
  EXPECT_EQ(index.hit_edge(170, 66, 0), 0);    // on the label
  EXPECT_EQ(index.hit_edge(73, 130, 5), 1);    // beside the straight edge
  EXPECT_EQ(index.hit_edge(117, 80, 5), -1);   // near the route's start, but inside box a
  EXPECT_EQ(index.hit_edge(3000, 3000, 50), -1);
}

TEST(ViewerNotes, TrunkEdgesOfTheNestedView) {
  // System s holds containers A and B; A holds leaves a1 and a2, B holds b1.
  const std::string nodes = R"("nodes":[
    {"id":"s","kind":"software_system","group":true},
    {"id":"A","kind":"container","parent_id":"s","group":true,"x":0,"y":0,"w":100,"h":100},
    {"id":"B","kind":"container","parent_id":"s","group":true,"x":200,"y":0,"w":100,"h":100},
    {"id":"a1","kind":"component","parent_id":"A"},{"id":"a2","kind":"component","parent_id":"A"},
    {"id":"b1","kind":"component","parent_id":"B"}])";
  const std::string edges = R"("edges":[
    {"id":"in-A","from":"a1","to":"a2"},{"id":"A-to-B","from":"A","to":"B"},
    {"id":"a1-to-b1","from":"a1","to":"b1"},{"id":"a1-to-nowhere","from":"a1","to":"x"}])";
  ViewerScene scene;
  std::string error;
  ASSERT_TRUE(read_scene("{\"mode\":\"all\"," + nodes + "," + edges + "}", scene, error)) << error;
  EXPECT_EQ(trunk_edges(scene), (std::vector<bool>{false, true, true, false}));
  ASSERT_TRUE(read_scene("{\"mode\":\"layer\"," + nodes + "," + edges + "}", scene, error)) << error;
  EXPECT_EQ(trunk_edges(scene), (std::vector<bool>(4, false)));
}

TEST(ViewerNotes, NoteBoxesAndTheirUse) {
  EXPECT_EQ(note_box("ab\n\xc3\xa9", 100, 50), (Aabb{96, 39, 100 + 5.6 * 2 + 12, 39 + 24 + 4}));
  // Two containers of one system: the routed edge between them is a trunk, its label a note.
  auto loaded = load(R"({"mode":"all","nodes":[{"id":"s","kind":"software_system","group":true},
    {"id":"A","kind":"container","parent_id":"s","x":0,"y":0,"w":100,"h":100},
    {"id":"B","kind":"container","parent_id":"s","x":300,"y":0,"w":100,"h":100}],
    "edges":[{"id":"e","from":"A","to":"B","label":"A -> B\nuses","points":[[100,50],[300,50]],
              "label_x":200,"label_y":36}]})");
  const DrawnEdge& edge = loaded->edges()[0];
  EXPECT_TRUE(edge.note);
  EXPECT_EQ(edge.label->box, note_box("A -> B\nuses", 200, 36));
}

TEST(ViewerTexts, OneBufferWithSpansInUtf16Units) {
  ViewerScene scene;
  std::string error;
  ASSERT_TRUE(read_scene(R"({"nodes":[{"id":"\u00e9\ud83d\ude00","name":"N","members":["m"],"url":"u"}],
    "edges":[{"id":"e","from":"a","to":"b","label":"L","edge_kind":"k"}],"ports":[{"id":"p","node_id":"n"}]})",
                         scene, error));
  const TextTable table = text_table(scene);
  EXPECT_EQ(table.utf8, "\xc3\xa9\xf0\x9f\x98\x80" "N" "um" "eabLk" "pn");  // kind and layer are empty
  EXPECT_EQ(table.node_first, std::vector<std::uint32_t>{0});
  const auto span = [&](std::uint32_t k) { return std::pair{table.spans[2 * k], table.spans[2 * k + 1]}; };
  EXPECT_EQ(span(0), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));  // é is one unit, the emoji two
  EXPECT_EQ(span(3), (std::pair<std::uint32_t, std::uint32_t>{3, 4}));  // the name
  EXPECT_EQ(span(4).first, kAbsentText);                                 // no parent
  EXPECT_EQ(span(7), (std::pair<std::uint32_t, std::uint32_t>{5, 6}));  // the member after the url
  EXPECT_EQ(table.edge_first, 8u);
  EXPECT_EQ(table.port_first, 13u);
  EXPECT_EQ(span(14), (std::pair<std::uint32_t, std::uint32_t>{12, 13}));
}
