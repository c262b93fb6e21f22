/*
 * Creates a LoadedScene from JSON or from records in hand, then derives every structure the viewer
 * uses from the records once.
 */
#include "viewer/loaded_scene.hpp"

#include "viewer/label_clearance.hpp"
#include "viewer/route_colours.hpp"

namespace borvane::viewer {

std::unique_ptr<LoadedScene> LoadedScene::load(std::string_view json, std::string& error) {
  scene::SceneGraph graph;
  if (!read_scene(json, graph, error)) return nullptr;
  return of(std::move(graph));
}

std::unique_ptr<LoadedScene> LoadedScene::of(scene::SceneGraph graph) {
  std::unique_ptr<LoadedScene> loaded(new LoadedScene());
  loaded->graph_ = std::move(graph);
  loaded->prepare();
  return loaded;
}

// Each step reads what earlier ones built. clear_labels moves labels inside edges_ before the
// colours and the index are built from those edges.
void LoadedScene::prepare() {
  tree_ = SceneTree(graph_);
  edges_ = drawn_edges(graph_, tree_);
  clear_labels(graph_, edges_);
  route_colours_ = viewer::route_colours(edges_);
  zoom_ = zoom_levels(graph_, tree_);
  index_ = SceneIndex(graph_, edges_);
}

}  // namespace borvane::viewer
