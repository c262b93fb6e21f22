#pragma once
// The stages of one iteration of the nested layout loop, and those that
// finish the layout after it, by name and in order. Each reads and writes
// the one `LayoutState`.
#include <array>
#include <span>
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
// flatten: the cell tree as scene nodes (reads roots; writes graph.nodes,
//   drawn).
// route: routes every relationship between two drawn boxes (reads nodes;
//   writes edges and ports).
// labels: places the ordinary labels next to their routes, then the notes
//   of trunk edges (writes label_x/y).
// repair: moves routes off boxes and labels they cross and asks for
//   clearance between siblings a route had to pass (writes edges, requests).
// patterns: tidies the route shapes, spreads shared tracks and arrow ends,
//   lifts runs off labels, makes every route orthogonal (writes edge points).
// reroute: routes afresh every edge that still runs through a box it does not
//   belong to, keeping its ends (writes edge points).
// straighten: cuts detours out of routes, replaces a route by a straight
//   run, an L or a Z between the same ends, or a winding one by a fresh
//   route on the lanes, where that keeps clear of foreign boxes (writes edge
//   points).
// labels_again, patterns_again, notes_again: the label pass on the tidied
//   routes (and labels_final, patterns_final, notes_final once more on the
//   repaired routes after the loop).
// square_ends, square_ends_again: move route ends whose first or last leg
//   runs along their box's border so the route meets the box square, before
//   and after the runs are separated (writes edge points).
// separate_runs: moves overlapping parallel runs of different edges, both
//   horizontal and vertical, onto tracks of their own (writes edge points).
// ports, ports_final: the port list from the route ends (writes
//   graph.ports).
// label_rescue: moves a label that still covers a foreign box, port or other
//   label to the free spot nearest its route (writes label_x/y).
// gap_requests: the room labels and routes ask for (reads edges, nodes;
//   writes requests, boosts, boosts_changed).
//
// The loop's stages, in order: pack, arrange, flatten, route, labels,
// repair, patterns, labels_again, patterns_again, notes_again, ports,
// gap_requests.
std::span<const Stage> iteration_stages();

// The stages that run once after the loop, on the routes and labels of its
// last iteration: reroute, straighten, labels_final, patterns_final,
// square_ends, separate_runs, square_ends_again, notes_final, ports_final,
// label_rescue. They change no box, so running them in every iteration
// would only redo work the next iteration throws away.
std::span<const Stage> finishing_stages();

// Runs one stage, timing it when the state asks for times.
void run_stage(const Stage& stage, LayoutState& state);

}  // namespace borvane::scene::nested
