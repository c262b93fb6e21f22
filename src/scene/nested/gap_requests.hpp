#pragma once
// Gap requests: where a label or a repaired route needs more room between
// two siblings (a pair request) or inside a container (a container
// request), and how the requests grow the gap boosts of the next iteration.
#include <map>
#include <span>
#include <string>
#include <tuple>

#include "scene/nested/model_maps.hpp"
#include "scene/nested/packing.hpp"
#include "scene/records.hpp"

namespace borvane::scene::nested {

struct GapRequests {
  // (container, left anchor, right anchor) -> wanted gap.
  std::map<std::tuple<std::string, std::string, std::string>, double> pairs;
  // container -> wanted gap.
  std::map<std::string, double> containers;

  // Records a request; a key keeps its largest value.
  void request_pair(std::string container, std::string left, std::string right, double gap);
  void request_container(std::string container, double gap);
  // A clearance request of the repair stage: recorded only when it exceeds
  // the value already recorded for its key by more than 1.
  void request_clearance(std::string container, std::string left, std::string right, double gap);
};

// Whether the virtual root takes gap requests: only a packed top level does;
// the row keeps its fixed spacing.
enum class RootRequests { Skip, Take };

// The requests of every labelled edge whose ends have a common ancestor.
GapRequests sibling_gaps_for_labels(std::span<const SceneEdge> edges, std::span<const SceneNode> nodes,
                                    const ParentMap& parent_of, const DrawnIds* drawn = nullptr,
                                    RootRequests root = RootRequests::Skip);

// Applies the largest request of each container to its boost when it exceeds
// the current boost by more than 1. Tells whether any group's effective gap
// changed, which is what makes another iteration worth running.
bool apply_gap_requests(const GapRequests& requests, GapBoosts& boosts, std::span<const SceneNode> nodes,
                        RootRequests root = RootRequests::Skip);

}  // namespace borvane::scene::nested
