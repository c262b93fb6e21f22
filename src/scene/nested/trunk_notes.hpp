#pragma once
// Trunk edges and their notes, and the scene's port list. Edges that run
// between big boxes or leave their container are long trunks; their labels
// are written as notes at the middle of the trunk's longest stretch and
// spread apart vertically instead of being squeezed between boxes.
#include <span>
#include <string_view>
#include <vector>

#include "scene/records.hpp"
#include "scene/tree.hpp"

namespace borvane::scene::nested {

// Whether an edge is a trunk: between two shells of one parent, or between
// boxes that do not share their enclosing container or system.
bool is_magistral_edge(std::string_view from, std::string_view to, std::span<const SceneNode> nodes,
                       const ParentMap& parent_of);

// Per edge, whether it is a trunk edge: is_magistral_edge of every edge,
// with the nodes indexed once.
std::vector<bool> magistral_edges(std::span<const SceneEdge> edges, std::span<const SceneNode> nodes,
                                  const ParentMap& parent_of);

// The box a trunk note placed at (label_x, label_y) covers: 5.6 per
// character of its longest line plus 12 wide, from 4 left of label_x; from
// 11 above label_y, 12 per line plus 4 high. Notes are spread apart by these
// boxes, and the viewer draws them so.
Aabb note_box(std::string_view label, double label_x, double label_y);

// Places the labels of trunk edges as notes and moves overlapping notes
// apart.
void place_magistral_onramp_notes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                  const ParentMap& parent_of);

// The ports at the route ends: one per node and position (to half a unit);
// ids from the edges, or "<node>:tip:<n>" for an end without one. An id
// already given to another position gets a ":tip:<n>" suffix, so port ids
// stay unique.
std::vector<ScenePort> ports_from_edge_ends(std::span<const SceneEdge> edges);

// Takes the labels of trunk edges off (so the ordinary placer leaves them
// alone) and puts them back.
class TrunkLabels {
 public:
  void take_off(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, const ParentMap& parent_of);
  void put_back(std::span<SceneEdge> edges);

 private:
  std::vector<std::pair<std::size_t, std::string>> held_;
};

}  // namespace borvane::scene::nested
