#pragma once
// The stages of one iteration of the nested layout loop, by name and in
// order. Each reads and writes the one `LayoutState`.
#include <array>
#include <string_view>

#include "scene/nested/layout_state.hpp"

namespace borvane::scene::nested {

struct Stage {
  std::string_view name;
  void (*run)(LayoutState&);
};

// pack: re-packs every group with the current boosts (reads roots, boosts;
//   writes cell positions and sizes).
// arrange: places the top-level boxes (writes the roots' positions).
// flatten: the cell tree as scene nodes (reads roots; writes graph.nodes).
// route: routes the relationships between drawn boxes (reads nodes; writes
//   edges and ports). Arrives with the routing stages; until then the loop
//   draws no edges.
// labels: places the edge labels next to their routes (writes label_x/y).
// repair: moves routes off boxes they cross and asks for clearance (writes
//   edges, requests). Arrives with the repair stages.
// patterns: tidies the route shapes (writes edges). Arrives with the repair
//   stages.
// ports: rebuilds the port list from the route ends (writes graph.ports).
// gap_requests: the room labels and routes ask for (reads edges, nodes;
//   writes requests, boosts, boosts_changed).
const std::array<Stage, 9>& iteration_stages();

// Runs one stage, timing it when the state asks for times.
void run_stage(const Stage& stage, LayoutState& state);

}  // namespace borvane::scene::nested
