#pragma once
// One scene text, parsed once, with the geometry and index the viewer draws
// and hit-tests from. Kept behind a pointer: the index refers to the scene
// and the edge geometry it was built over.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/edge_geometry.hpp"
#include "viewer/scene_index.hpp"
#include "viewer/viewer_scene.hpp"

namespace borvane::viewer {

class LoadedScene {
 public:
  // The scene of a JSON text; nullptr with `error` set when it cannot be read.
  static std::unique_ptr<LoadedScene> load(std::string_view json, std::string& error);

  LoadedScene(const LoadedScene&) = delete;
  LoadedScene& operator=(const LoadedScene&) = delete;

  const ViewerScene& scene() const { return scene_; }
  const std::vector<DrawnEdge>& edges() const { return edges_; }
  const SceneIndex& index() const { return index_; }

 private:
  LoadedScene() = default;

  ViewerScene scene_;
  std::vector<DrawnEdge> edges_;
  SceneIndex index_;
};

}  // namespace borvane::viewer
