#pragma once
// One scene text, parsed once, with everything the viewer draws, hit-tests
// and explores it by: the engine's records, the box tree, the drawn edges,
// their colours, the zoom levels and the spatial index. Kept behind a
// pointer: the tree and the index refer to the records.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/edge_geometry.hpp"
#include "viewer/scene_index.hpp"
#include "viewer/scene_reader.hpp"
#include "viewer/scene_tree.hpp"
#include "viewer/semantic_zoom.hpp"

namespace borvane::viewer {

class LoadedScene {
 public:
  // The scene of a JSON text; nullptr with `error` set when it cannot be read.
  static std::unique_ptr<LoadedScene> load(std::string_view json, std::string& error);
  // The scene of records already in hand (the native export).
  static std::unique_ptr<LoadedScene> of(scene::SceneGraph graph);

  LoadedScene(const LoadedScene&) = delete;
  LoadedScene& operator=(const LoadedScene&) = delete;

  const scene::SceneGraph& graph() const { return graph_; }
  const SceneTree& tree() const { return tree_; }
  const std::vector<DrawnEdge>& edges() const { return edges_; }
  const std::vector<std::uint8_t>& route_colours() const { return route_colours_; }
  const ZoomLevels& zoom() const { return zoom_; }
  const SceneIndex& index() const { return index_; }

 private:
  LoadedScene() = default;
  void prepare();

  scene::SceneGraph graph_;
  SceneTree tree_;
  std::vector<DrawnEdge> edges_;
  std::vector<std::uint8_t> route_colours_;
  ZoomLevels zoom_;
  SceneIndex index_;
};

}  // namespace borvane::viewer
