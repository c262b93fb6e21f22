#pragma once
// What the user points at and what they have chosen, and what a selection
// brings with it: the relationships of the selected box (or the selected
// route itself) and the boxes at their other ends.
#include <cstdint>
#include <vector>

#include "viewer/loaded_scene.hpp"

namespace borvane::viewer {

struct Focus {
  std::int32_t hover_node = kNone;
  std::int32_t hover_edge = kNone;
  std::int32_t selected_node = kNone;
  std::int32_t selected_edge = kNone;

  bool selecting() const { return selected_node != kNone || selected_edge != kNone; }
};

struct Related {
  // The relationships: for a box, every edge that ends at it or that leaves
  // the box from inside it; for a route, that edge. Ascending.
  std::vector<std::uint32_t> edges;
  // The boxes at their other ends (for a route: both ends), in edge order,
  // each once, without the selected box.
  std::vector<std::uint32_t> nodes;
};

Related related_to(const LoadedScene& scene, const Focus& focus);

}  // namespace borvane::viewer
