#pragma once
// Child ordering before packing: siblings that talk to each other become
// neighbours and children that talk to the outside move to the ends; then
// the atoms inside containers and components are pulled towards the
// neighbouring sibling they talk to. Both only permute `Cell::children`.
#include <span>
#include <string_view>
#include <unordered_set>

#include "domain/element.hpp"
#include "scene/nested/cell.hpp"

namespace borvane::scene::nested {

using IdSet = std::unordered_set<std::string_view>;

// The ids of a cell and of every cell below it.
IdSet subtree_ids(const Cell& cell);

// Reorders the children of every cell below `cell` and then of `cell`.
void reorder_by_affinity(Cell& cell, std::span<const domain::Relationship> relationships);

// Refines, bottom-up, the children of every software system and container
// towards their neighbouring siblings.
void refine_atoms_toward_comp_neighbors(Cell& cell, std::span<const domain::Relationship> relationships);

// Reorders the children of one shell: those related to the left neighbour's
// subtree towards the start, those related to the right neighbour's towards
// the end.
void refine_one_shell_atoms(Cell& shell, const IdSet& left, const IdSet& right,
                            std::span<const domain::Relationship> relationships);

}  // namespace borvane::scene::nested
