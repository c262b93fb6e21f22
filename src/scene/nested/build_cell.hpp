#pragma once
// Building the cell tree: a cell per element with its subtree, code leaves as
// UML class boxes with a stereotype, the wrapping of a focus in its
// ancestors, and the stereotypes that relationships give to code cells.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/element.hpp"
#include "scene/nested/cell.hpp"
#include "scene/nested/model_maps.hpp"

namespace borvane::scene::nested {

// Whether build_cell packs the children of a group right away. The layout
// loop re-packs every group before anything reads a position or a group's
// size, so it builds without packing.
enum class FirstPack { Pack, Skip };

// The cell of `element` and, recursively, of everything under it (children
// in model order, depth + 1). A child that is already on the path from the
// top (a parent cycle) is left out.
Cell build_cell(const domain::Element& element, const ModelMaps& maps, std::uint32_t depth,
                std::span<const domain::Relationship> relationships, FirstPack first_pack = FirstPack::Pack);

// The stereotype of a code leaf from its technology (ASCII case ignored):
// "Function", "Class", "Interface", "Enum", "Base" or none.
std::optional<std::string> stereotype_of_technology(const std::optional<std::string>& technology);

// The focus cell wrapped in each of its ancestors, nearest first; each
// wrapper holds only the cell below it at (28, 76). Wrapping stops at an
// ancestor that is already in the tree. Depths count from the outermost.
Cell wrap_in_ancestors(Cell focus, const ModelMaps& maps);

// Sets the depth of a cell and of everything under it.
void redepth(Cell& cell, std::uint32_t depth);

// Code cells that something implements become "Interface", else those that
// something extends become "Base"; their boxes grow to fit the stereotype.
void annotate_code_stereotypes(Cell& cell, const ModelMaps& maps);

}  // namespace borvane::scene::nested
