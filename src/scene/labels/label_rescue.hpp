#pragma once
// The last label pass: a label that still covers a foreign box, the card of
// one of its own ends, a port or another label once routes and notes are
// final (the placer keeps such a
// label at its segment's midpoint when none of its spots is free) is moved to
// the free spot nearest to its route: beside any of its segments first, then
// on rings of growing distance around its anchor.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene {

// Moves covering labels in label placement order; returns how many moved.
std::size_t rescue_covering_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                   std::span<const ScenePort> ports);

}  // namespace borvane::scene
