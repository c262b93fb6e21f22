#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "scene/lib.hpp"
#include "scene/scene_json.hpp"

namespace borvane::app::calls {

PyObject* get_scene(const StatePtr& state, const std::string& mode, const OptionalText& layer,
                    const OptionalText& focus) {
  const scene::ViewMode view_mode = scene::ViewMode::parse(mode);
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto elements = state->model->list_elements(kWorkspaceId);
    if (!elements) return std::move(elements).error();
    auto relationships = state->model->list_relationships(kWorkspaceId);
    if (!relationships) return std::move(relationships).error();
    // The layer text is passed on unchecked: one that names no layer shows
    // the persons-and-systems grid.
    scene::SceneGraph graph = scene::build_scene(*elements, *relationships, layer, focus, view_mode);
    return scene::scene_to_json(graph);
  }));
}

}  // namespace borvane::app::calls
