#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/workspace_snapshot.hpp"
#include "scene/lib.hpp"
#include "scene/scene_json.hpp"

namespace borvane::app::calls {

PyObject* get_scene(const StatePtr& state, const std::string& mode, const OptionalText& layer,
                    const OptionalText& focus) {
  const scene::ViewMode view_mode = scene::ViewMode::parse(mode);
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto snapshot = take_snapshot(*state, {.elements = true, .relationships = true});
    if (!snapshot) return std::move(snapshot).error();
    // The layer text is passed on unchecked: one that names no layer shows
    // the persons-and-systems grid.
    scene::SceneGraph graph =
        scene::build_scene(snapshot->elements, snapshot->relationships, layer, focus, view_mode);
    return scene::scene_to_json(graph);
  }));
}

}  // namespace borvane::app::calls
