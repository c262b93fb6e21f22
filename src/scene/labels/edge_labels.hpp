#pragma once
// Edge-label placement: every label goes next to its route where it covers
// no foreign box, port or earlier label.
#include <span>
#include <vector>

#include "scene/records.hpp"

namespace borvane::scene {

// Sets label_x and label_y of every edge that has a route of at least two
// points and a non-blank label, next to its longest (horizontal-preferring)
// segment where the label covers no foreign box, port or earlier label.
// Longer labels are placed first.
void place_edge_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                       std::span<const ScenePort> ports);

// The same, around labels that are already in place elsewhere (their text
// boxes, `text_aabb` at the edge-label font): they are kept clear of as if
// placed before. The browser viewer places the labels a scene left unplaced
// this way.
void place_edge_labels(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                       std::span<const ScenePort> ports, std::span<const Aabb> placed_labels);

// The edges in label placement order: longest label first, then by id.
std::vector<std::size_t> label_placement_order(std::span<const SceneEdge> edges);

// The boxes a label must keep clear of for one node: a card grown by 4, or
// the four border bands of a frame (its header band at the top), whose
// inside is free for the labels of the edges between its children.
std::vector<Aabb> label_obstacles_of(const SceneNode& node);

// The square around a port that a label must keep clear of.
Aabb port_square(const ScenePort& port);

}  // namespace borvane::scene
