#pragma once
// Edge-label placement: every label goes next to its route where it covers
// no foreign box, port or earlier label.
#include <span>

#include "scene/records.hpp"

namespace borvane::scene {

// Sets label_x and label_y of every edge that has a route of at least two
// points and a non-blank label, next to its longest (horizontal-preferring)
// segment where the label covers no foreign box, port or earlier label.
// Longer labels are placed first.
void place_edge_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                       std::span<const ScenePort> ports);

}  // namespace borvane::scene
