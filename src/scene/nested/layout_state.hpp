#pragma once
// The one state the stages of the nested layout pass along: the cell tree,
// the scene drawn from it, the gap boosts that feed the next iteration, and
// what every stage needs to read about the model.
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/element.hpp"
#include "scene/nested/cell.hpp"
#include "scene/nested/gap_requests.hpp"
#include "scene/nested/model_maps.hpp"
#include "scene/nested/packing.hpp"
#include "scene/nested/top_level.hpp"
#include "scene/records.hpp"

namespace borvane::scene::nested {

// Time spent per stage name, summed over the calls that asked for it.
struct StageTimes {
  std::vector<std::pair<std::string_view, std::chrono::nanoseconds>> totals;
  std::size_t iterations = 0;  // of the layout loop, summed over the calls
  void add(std::string_view stage, std::chrono::nanoseconds spent);
};

struct LayoutState {
  std::span<const domain::Relationship> relationships;
  const ModelMaps* maps = nullptr;

  std::vector<Cell> roots;  // the cell tree, one root per top-level box
  SceneGraph graph;         // nodes, edges and ports of the current iteration
  DrawnIds drawn;           // ids of graph.nodes
  TopLevelAffinity affinity;  // relationships between the top-level boxes
  std::optional<channels::ShelfLayout> packed;  // the shelves of a packed top level; none for the row
  channels::ChannelNeeds channel_needs;         // what its channels asked for in this iteration
  channels::ChannelNeeds channel_gaps;          // the gaps granted them, by shelf
  GapBoosts boosts;         // requested sibling gap by group id (the virtual root's when packed)
  GapRequests requests;     // this iteration's requests
  bool boosts_changed = false;
  std::size_t iteration = 0;

  PackMemo pack_memo;
  StageTimes* times = nullptr;  // filled when a caller measures the stages
};

}  // namespace borvane::scene::nested
