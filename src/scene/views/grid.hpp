#pragma once
// The plain layer view: the elements of one layer as a grid of cards.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/element.hpp"
#include "scene/records.hpp"

namespace borvane::scene {

// Up to three 200x88 cards per row, with the relationships between them as
// unrouted edges labelled with their short description.
SceneGraph build_layer_grid(std::span<const domain::Element> elements,
                            std::span<const domain::Relationship> relationships, std::string_view layer,
                            const std::optional<std::string>& focus);

}  // namespace borvane::scene
