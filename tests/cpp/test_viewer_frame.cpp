// The viewer's frames, built natively: text fitting, semantic zoom, the draw
// list of a frame (readable texts, summaries, focus and fading), hit tests
// at a zoom, the selection's relations and the SVG writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "scene/text/text_metrics.hpp"
#include "viewer/drawing_export.hpp"
#include "viewer/frame.hpp"
#include "viewer/picking.hpp"
#include "viewer/svg_writer.hpp"
#include "viewer/text_fit.hpp"

using namespace borvane::viewer;

namespace {

// A system S holding container C (with components k1, k2) and a database
// card D; a person P outside; routes P -> C, k1 -> k2 (inside C) and k2 -> D.
const char* const kNested = R"({"mode":"all","width":1400,"height":900,"nodes":[
 {"id":"S","kind":"software_system","layer":"context","name":"Shop","group":true,"x":300,"y":40,"w":1000,"h":800},
 {"id":"C","kind":"container","layer":"container","name":"Shop API","parent_id":"S","group":true,
  "x":340,"y":120,"w":600,"h":400},
 {"id":"k1","kind":"component","layer":"component","name":"Order handling","parent_id":"C",
  "x":380,"y":200,"w":110,"h":44},
 {"id":"k2","kind":"component","layer":"component","name":"Payment gateway","parent_id":"C",
  "x":700,"y":200,"w":110,"h":44},
 {"id":"D","kind":"container","layer":"container","name":"Database","parent_id":"S","x":1000,"y":600,"w":200,"h":90},
 {"id":"P","kind":"person","layer":"context","name":"Customer","x":20,"y":200,"w":180,"h":80}],
 "edges":[
 {"id":"buys","from":"P","to":"C","label":"Customer -> Shop API\nBuys","points":[[200,240],[340,240]],
  "label_x":210,"label_y":226},
 {"id":"pays","from":"k1","to":"k2","label":"Orders -> Payments\nPays","points":[[490,222],[700,222]],
  "label_x":530,"label_y":240},
 {"id":"keeps","from":"k2","to":"D","label":"Keeps","points":[[755,244],[755,640],[1000,640]],
  "label_x":850,"label_y":630}],
 "ports":[{"id":"p1","node_id":"k1","x":490,"y":222},{"id":"p2","node_id":"k2","x":700,"y":222}]})";

std::unique_ptr<LoadedScene> load(const std::string& json = kNested) {
  std::string error;
  auto loaded = LoadedScene::load(json, error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

DrawList frame_at(const LoadedScene& scene, double scale, const Focus& focus = {}) {
  DrawList list;
  draw_frame(scene, whole_drawing(scene.graph(), scale), focus, list);
  return list;
}

std::vector<std::string> texts_of(const DrawList& list) {
  std::vector<std::string> out;
  for (const Primitive& p : list.items) {
    if (p.shape == Shape::Text) out.emplace_back(list.text_of(p));
  }
  return out;
}

// The ids of the nodes drawn in a role.
std::vector<std::string> drawn(const DrawList& list, const LoadedScene& scene, Role role) {
  std::vector<std::string> out;
  for (const Primitive& p : list.items) {
    if (p.role == role && p.shape == Shape::Rect) out.push_back(scene.graph().nodes[p.owner].id);
  }
  return out;
}

bool has_route(const DrawList& list, std::int32_t edge) {
  return std::any_of(list.items.begin(), list.items.end(),
                     [&](const Primitive& p) { return p.role == Role::Route && p.owner == edge; });
}

}  // namespace

TEST(ViewerTextFit, WrapsAtSpacesAndCutsWithAnEllipsis) {
  const FittedText two = fit_text("Online book shop", 10, 60, 3);
  EXPECT_EQ(two.lines, (std::vector<std::string>{"Online", "book shop"}));
  EXPECT_TRUE(two.complete);
  const FittedText cut = fit_text("Online book shop", 10, 60, 1);
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_TRUE(cut.lines[0].ends_with("\xE2\x80\xA6"));
  EXPECT_FALSE(cut.complete);
  EXPECT_LE(borvane::scene::text_width(cut.lines[0], 10), 60);
  EXPECT_EQ(ellipsized("Short", 10, 100), "Short");
  EXPECT_TRUE(reads_as(fit_text("Repository", 10, 40, 1), "Repository"));   // six characters and more
  EXPECT_FALSE(reads_as(fit_text("Repository", 10, 20, 1), "Repository"));
}

TEST(ViewerTextFit, LargestFontFitsTheBox) {
  const double font = largest_font("Database", 200, 60, 3, 400, 13);
  EXPECT_GT(font, 20);
  EXPECT_LE(borvane::scene::text_width("Database", font), 200);
  EXPECT_LE(kLineHeight * font, 60);
  EXPECT_EQ(largest_font("", 200, 60, 3, 400, 13), 0);
  EXPECT_EQ(largest_font("Database", 200, 60, 3, 13, 13), 13);  // capped
  // Too long to fit whole at its own size: cut, but not beyond it.
  EXPECT_EQ(largest_font("Internationalisation", 60, 40, 3, 400, 13), 13);
}

TEST(ViewerZoom, GroupsOpenWhenTheirChildrenCanBeRead) {
  auto scene = load();
  const ZoomLevels& z = scene->zoom();
  // C (index 1) opens later than S (index 0); k1 shows once C is open.
  EXPECT_GT(z.open_from[1], z.open_from[0]);
  EXPECT_EQ(z.shown_from[2], std::max(z.open_from[0], z.open_from[1]));
  EXPECT_EQ(z.open_from[2], 0);
  // The route inside C shows with C's children; the one from P to C always.
  EXPECT_EQ(z.edge_from[1], z.open_from[1]);
  EXPECT_EQ(z.edge_from[0], 0);
  for (std::size_t i = 0; i < z.open_from.size(); ++i) EXPECT_LE(z.open_from[i], 1.0) << i;
}

TEST(ViewerZoom, BelowTheOpeningZoomAGroupIsASolidBoxAndWhatIsInsideIsNotDrawn) {
  auto scene = load();
  const double between = (scene->zoom().open_from[0] + scene->zoom().open_from[1]) / 2;
  const DrawList closed = frame_at(*scene, between);
  EXPECT_EQ(drawn(closed, *scene, Role::Summary), std::vector<std::string>{"C"});
  EXPECT_EQ(drawn(closed, *scene, Role::Frame), std::vector<std::string>{"S"});
  const auto cards = drawn(closed, *scene, Role::Card);
  EXPECT_TRUE(std::find(cards.begin(), cards.end(), "k1") == cards.end());
  EXPECT_FALSE(has_route(closed, 1));  // pays: inside C
  EXPECT_TRUE(has_route(closed, 0));   // buys: to C
  EXPECT_TRUE(has_route(closed, 2));   // keeps: from inside C to D, drawn under the summary
  const auto names = texts_of(closed);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "Shop API") != names.end());

  const DrawList open = frame_at(*scene, 1);
  EXPECT_TRUE(drawn(open, *scene, Role::Summary).empty());
  EXPECT_TRUE(has_route(open, 1));
}

TEST(ViewerZoom, EveryDrawnTextCanBeReadAtEveryZoom) {
  auto scene = load();
  for (double scale : {0.05, 0.1, 0.2, 0.35, 0.5, 0.69, 0.9, 1.0, 2.0, 8.0}) {
    for (const Focus& focus : {Focus{}, Focus{kNone, 0, 2, kNone}}) {
      const DrawList list = frame_at(*scene, scale, focus);
      for (const Primitive& p : list.items) {
        if (p.shape == Shape::Text) {
          EXPECT_GE(p.size * scale, kMinTextPixels - 1e-9) << list.text_of(p) << " at " << scale;
        }
      }
    }
  }
  // At actual size the labels show, at a tenth nothing but names of the top level.
  const auto near = texts_of(frame_at(*scene, 1));
  EXPECT_TRUE(std::find(near.begin(), near.end(), "Pays") != near.end());
  for (const std::string& text : texts_of(frame_at(*scene, 0.1))) {
    EXPECT_TRUE(text.starts_with("[context] Shop") || text.starts_with("Custom") || text.starts_with("Shop") ||
                text.starts_with("[Software System"))
        << text;
  }
}

TEST(ViewerFrame, SelectionFadesWhatIsUnrelatedAndRaisesItsRoutesAndLabels) {
  auto scene = load();
  Focus focus;
  focus.selected_node = 3;  // k2: pays (from k1) and keeps (to D)
  const Related related = related_to(*scene, focus);
  EXPECT_EQ(related.edges, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(related.nodes, (std::vector<std::uint32_t>{2, 4}));
  const DrawList list = frame_at(*scene, 1, focus);
  for (const Primitive& p : list.items) {
    const bool card = p.role == Role::Card;
    if (card && scene->graph().nodes[p.owner].id == "P") {
      EXPECT_LT(p.opacity, 1);
    }
    if (card && scene->graph().nodes[p.owner].id == "D") {
      EXPECT_EQ(p.opacity, 1);
    }
    if (p.role == Role::Route && p.owner == 0) {
      EXPECT_LT(p.opacity, 1);
    }
  }
  // The selected box is ringed last, after the routes raised over everything.
  const auto ring = std::find_if(list.items.rbegin(), list.items.rend(), [](const Primitive& p) {
    return p.role == Role::Highlight;
  });
  ASSERT_NE(ring, list.items.rend());
  const auto raised = std::find_if(list.items.rbegin(), list.items.rend(), [](const Primitive& p) {
    return p.role == Role::Route && p.owner == 2 && p.opacity == 1;
  });
  EXPECT_NE(raised, list.items.rend());
}

TEST(ViewerFrame, AGroupsSelectionTakesTheRoutesThatLeaveIt) {
  auto scene = load();
  Focus focus;
  focus.selected_node = 1;  // C: buys ends at it, keeps leaves it from k2; pays stays inside
  const Related related = related_to(*scene, focus);
  EXPECT_EQ(related.edges, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(related.nodes, (std::vector<std::uint32_t>{5, 4}));
  focus = Focus{};
  focus.selected_edge = 1;
  EXPECT_EQ(related_to(*scene, focus).nodes, (std::vector<std::uint32_t>{2, 3}));
}

TEST(ViewerFrame, AHoveredRoutesLabelShowsReadablyAtAnyZoom) {
  auto scene = load();
  Focus focus;
  focus.hover_edge = 1;
  const double scale = 0.3;
  const DrawList list = frame_at(*scene, std::max(scale, scene->zoom().edge_from[1]), focus);
  const auto texts = texts_of(list);
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Pays") != texts.end());
}

TEST(ViewerPicking, HitsWhatTheZoomDraws) {
  auto scene = load();
  const double between = (scene->zoom().open_from[0] + scene->zoom().open_from[1]) / 2;
  const ZoomView closed(scene->zoom(), between);
  const ZoomView open(scene->zoom(), 1);
  // Inside k1: the summary C while C is closed, k1 once it is open.
  EXPECT_EQ(pick_node(*scene, closed, 400, 220, false), 1);
  EXPECT_EQ(pick_node(*scene, open, 400, 220, false), 2);
  // C's header band hits C only when frames are asked for.
  EXPECT_EQ(pick_node(*scene, open, 600, 130, false), kNone);
  EXPECT_EQ(pick_node(*scene, open, 600, 130, true), 1);
  EXPECT_EQ(pick_node(*scene, open, 250, 600, true), kNone);
  // The route inside C is hit only when it is drawn; a route is not hit inside a box.
  EXPECT_EQ(pick_edge(*scene, closed, 630, 224, 5), kNone);
  EXPECT_EQ(pick_edge(*scene, open, 630, 224, 5), 1);
  EXPECT_EQ(pick_edge(*scene, open, 270, 243, 5), 0);
  EXPECT_EQ(pick_edge(*scene, open, 100, 240, 5), kNone);
}

TEST(ViewerSvg, OneElementPerPrimitiveWithIdsAndEscapes) {
  auto scene = load(R"({"nodes":[{"id":"a<&>\"'","kind":"person","name":"A & B <c>","x":0,"y":0,"w":200,"h":90},
    {"id":"b","kind":"container","name":"B","x":400,"y":0,"w":200,"h":90}],
    "edges":[{"id":"e","from":"a<&>\"'","to":"b","label":"uses","points":[[200,45],[400,45]],"edge_kind":"implements",
      "label_x":280,"label_y":30}]})");
  const DrawList list = frame_at(*scene, 1);
  const std::string svg = write_svg(list, scene->graph());
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  const auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::distance(std::sregex_iterator(svg.begin(), svg.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count("data-node="), 2);
  EXPECT_EQ(count("data-node=\"a&lt;&amp;&gt;&quot;&#39;\""), 1);
  EXPECT_EQ(count(">A &amp; B &lt;c&gt;</text>"), 1);
  EXPECT_EQ(count("class=\"route\" data-edge=\"e\""), 1);
  EXPECT_EQ(count("stroke-dasharray"), 1);
  EXPECT_EQ(count("<(rect|path|polyline|polygon|text)[ >]"), static_cast<long>(list.items.size()) + 1);  // and the background
}

TEST(ViewerSvg, TheWholeDrawingAtActualSize) {
  auto scene = load();
  const std::string svg = drawing_svg(scene->graph(), 1);
  EXPECT_NE(svg.find("width=\"1432\" height=\"932\""), std::string::npos);
  EXPECT_NE(svg.find("data-node=\"k1\""), std::string::npos);
  EXPECT_NE(svg.find(">Pays</text>"), std::string::npos);
}
