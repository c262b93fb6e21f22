// The viewer and the engine agree: the built WebAssembly viewer (the engine's
// own geometry compiled by clang for wasm32) measures texts, sizes label and
// note boxes, tells trunk notes and places unplaced labels exactly as the
// native engine does, over generated scenes of the nested view and the code
// view. The viewer's numbers come from tests/viewer/engine_report.mjs run in
// Node against the built module; without node or the module the test skips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domain/text.hpp"
#include "model_generator.hpp"
#include "scene/labels/edge_labels.hpp"
#include "scene/lib.hpp"
#include "scene/nested/trunk_notes.hpp"
#include "scene/scene_json.hpp"
#include "scene/text/text_metrics.hpp"

namespace {

namespace fs = std::filesystem;
using namespace borvane;
using scene::SceneGraph;

struct Case {
  std::string name;
  SceneGraph graph;
};

std::vector<Case> generated_scenes() {
  std::vector<Case> out;
  for (auto [size, seed] : {std::pair<std::size_t, std::uint64_t>{60, 1}, {200, 2}}) {
    const bench::GeneratedModel m = bench::generate_nested_model(size, seed);
    out.push_back({"nested-" + std::to_string(size),
                   scene::build_scene(m.elements, m.relationships, std::nullopt, std::nullopt, scene::ViewMode::All)});
  }
  const bench::GeneratedModel code = bench::generate_code_component(40, 3);
  out.push_back({"code-40", scene::build_scene(code.elements, code.relationships, std::string("code"),
                                               std::string(bench::kCodeComponentId), scene::ViewMode::Layer)});
  // The same scenes with every label unplaced: the viewer places them with the engine's placer.
  const std::size_t placed = out.size();
  for (std::size_t i = 0; i < placed; ++i) {
    Case stripped{out[i].name + "-unplaced", out[i].graph};
    for (scene::SceneEdge& e : stripped.graph.edges) e.label_x = e.label_y = 0;
    out.push_back(std::move(stripped));
  }
  return out;
}

bool labelled(const scene::SceneEdge& e) { return e.points.size() >= 2 && !domain::is_blank(e.label); }

// The engine's labels of a scene: where the scene put them, as note or text
// boxes; or, for a scene with none placed, where its placer puts them.
std::vector<nlohmann::json> engine_labels(const SceneGraph& graph) {
  scene::ParentMap parents;
  for (const scene::SceneNode& n : graph.nodes) {
    if (n.parent_id) parents.emplace(n.id, *n.parent_id);
  }
  std::vector<scene::SceneEdge> edges = graph.edges;
  const bool unplaced = std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.label_x == 0 && e.label_y == 0; });
  if (unplaced) scene::place_edge_labels(edges, graph.nodes, graph.ports);
  std::vector<nlohmann::json> out;
  for (const scene::SceneEdge& e : edges) {
    if (!labelled(e)) {
      out.emplace_back(nullptr);
      continue;
    }
    const bool note = !unplaced && graph.mode == scene::ViewMode::All &&
                      scene::nested::is_magistral_edge(e.from, e.to, graph.nodes, parents);
    const scene::Aabb box = note ? scene::nested::note_box(e.label, e.label_x, e.label_y)
                                 : scene::text_aabb(e.label_x, e.label_y, scene::kEdgeLabelFont, e.label);
    out.push_back({e.label_x, e.label_y, box.min_x, box.min_y, box.max_x, box.max_y, note ? 1 : 0});
  }
  return out;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

TEST(ViewerEngineEquality, TheWasmViewerMeasuresAndPlacesAsTheEngine) {
  const fs::path viewer_dir = BORVANE_VIEWER_DIR;
  const fs::path script = fs::path(BORVANE_SOURCE_DIR) / "tests" / "viewer" / "engine_report.mjs";
  if (!fs::exists(viewer_dir / "borvane_c4_wasm_bg.wasm")) GTEST_SKIP() << "the WASM viewer is not built";
  if (run("command -v node").empty()) GTEST_SKIP() << "node is needed to run the WASM viewer";

  const std::vector<Case> cases = generated_scenes();
  const fs::path dir = fs::temp_directory_path() / ("borvane-viewer-engine-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string command = "node '" + script.string() + "' '" + viewer_dir.string() + "'";
  for (const Case& c : cases) {
    const fs::path file = dir / (c.name + ".json");
    std::ofstream(file) << scene::scene_to_json(c.graph);
    command += " '" + file.string() + "'";
  }
  const std::string output = run(command + " 2>&1");
  fs::remove_all(dir);
  const nlohmann::json report = nlohmann::json::parse(output, nullptr, false);
  ASSERT_TRUE(report.is_array() && report.size() == cases.size()) << output.substr(0, 2000);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SceneGraph& g = cases[i].graph;
    const nlohmann::json& viewer = report[i];
    SCOPED_TRACE(cases[i].name);
    ASSERT_GT(g.edges.size(), 10u);
    const std::vector<nlohmann::json> expected = engine_labels(g);
    ASSERT_EQ(viewer["labels"].size(), expected.size());
    std::size_t compared = 0;
    for (std::size_t e = 0; e < expected.size(); ++e) {
      // Array equality compares the doubles exactly.
      EXPECT_EQ(viewer["labels"][e], expected[e]) << "edge " << g.edges[e].id;
      compared += expected[e].is_null() ? 0 : 1;
    }
    EXPECT_GT(compared, 0u);
    for (std::size_t n = 0; n < g.nodes.size(); ++n) {
      EXPECT_EQ(viewer["nameWidths"][n].get<double>(), scene::text_width(g.nodes[n].name, scene::kTitleFont))
          << g.nodes[n].name;
    }
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
      EXPECT_EQ(viewer["labelWidths"][e].get<double>(), scene::text_width(g.edges[e].label, scene::kEdgeLabelFont))
          << g.edges[e].label;
    }
  }
}
