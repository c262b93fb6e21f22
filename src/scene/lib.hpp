#pragma once
// The layout engine's entry point: `build_scene` turns a model snapshot into
// a scene (records in scene/records.hpp), choosing the plain layer grid, the
// code class view or the nested all-layers view.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/element.hpp"
#include "scene/records.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene {

// The scene of a view. Mode All gives the nested layout (layer ignored); else
// layer "code" (exact text, default "context") gives the code class view;
// any other layer the plain layer grid. Never fails on model content.
SceneGraph build_scene(std::span<const domain::Element> elements,
                       std::span<const domain::Relationship> relationships,
                       const std::optional<std::string>& layer, const std::optional<std::string>& focus,
                       ViewMode mode);

}  // namespace borvane::scene
