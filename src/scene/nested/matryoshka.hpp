#pragma once
// The all-layers view: the whole model as boxes nested inside their parents
// (software systems hold their containers, containers their components,
// components their code), sized from their text, packed in shapes, ordered
// by their relationships, and refined in a loop that widens the gaps where
// labels and routes need room.
#include <optional>
#include <span>
#include <string>

#include "domain/element.hpp"
#include "scene/nested/layout_state.hpp"
#include "scene/records.hpp"

namespace borvane::scene {

// The nested scene ("all" mode) of the model, or of the focus element inside
// its ancestors. A focus that names no element gives an empty 480 x 360
// scene. Fills `times` per stage when given.
SceneGraph build_matryoshka(std::span<const domain::Element> elements,
                            std::span<const domain::Relationship> relationships,
                            const std::optional<std::string>& focus, nested::StageTimes* times = nullptr);

}  // namespace borvane::scene
