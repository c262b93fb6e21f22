#include "viewer/loaded_scene.hpp"

namespace borvane::viewer {

std::unique_ptr<LoadedScene> LoadedScene::load(std::string_view json, std::string& error) {
  std::unique_ptr<LoadedScene> loaded(new LoadedScene());
  if (!read_scene(json, loaded->scene_, error)) return nullptr;
  loaded->edges_ = drawn_edges(loaded->scene_);
  loaded->index_ = SceneIndex(loaded->scene_, loaded->edges_);
  return loaded;
}

}  // namespace borvane::viewer
