#include "scene/nested/stages.hpp"

#include <ctime>

#include "scene/labels/edge_labels.hpp"
#include "scene/labels/label_rescue.hpp"
#include "scene/nested/flatten.hpp"
#include "scene/nested/top_level.hpp"
#include "scene/nested/trunk_notes.hpp"
#include "scene/repair/collision_pass.hpp"
#include "scene/repair/foreign_reroute.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/run_separation.hpp"
#include "scene/repair/square_ends.hpp"
#include "scene/repair/straighten.hpp"
#include "scene/route/highway.hpp"

namespace borvane::scene::nested {

namespace {

// A drawing of more boxes than this is routed for scale: edges below a
// common box take one route on the lanes each, which finds its way between
// the rows of large groups where the level-by-level builders fall back on
// detours that later stages must repair. Smaller drawings are routed as
// they always were.
constexpr std::size_t kScaleBoxes = 150;
constexpr double kChannelHeadroom = 1.2;

void stage_pack(LayoutState& s) { apply_gap_boosts(s.roots, s.boosts, s.relationships, &s.pack_memo); }

// The packed top level stands as far apart as its gap requests ask; the
// row keeps its fixed spacing.
void stage_arrange(LayoutState& s) {
  auto boost = s.boosts.find(std::string(kVirtualRoot));
  double gap = packed_top_level_gap(boost == s.boosts.end() ? 0 : boost->second);
  s.packed = arrange_top_level(s.roots, s.affinity, gap, s.channel_gaps);
}

void stage_flatten(LayoutState& s) {
  s.graph.nodes.clear();
  for (const Cell& root : s.roots) flatten_cell(root, s.graph.nodes, 0, 0);
  s.drawn.clear();
  for (const SceneNode& n : s.graph.nodes) s.drawn.insert(n.id);
}

void stage_route(LayoutState& s) {
  const ParentMap& parents = s.maps->parent_of;
  auto common = [&](std::string_view a, std::string_view b) { return lca_id(a, b, parents, &s.drawn); };
  const highway::ScaleRouting scale{s.packed ? &*s.packed : nullptr, s.packed || s.graph.nodes.size() > kScaleBoxes};
  highway::HighwayEdges routed = highway::route_all_highway(s.graph.nodes, s.relationships, parents, common, scale);
  s.graph.edges = std::move(routed.edges);
  s.graph.ports = std::move(routed.ports);
  s.channel_needs = std::move(routed.channel_needs);
}

// The ordinary labels first, without the trunk labels, then the trunk
// labels as notes.
void stage_labels(LayoutState& s) {
  TrunkLabels trunk;
  trunk.take_off(s.graph.edges, s.graph.nodes, s.maps->parent_of);
  place_edge_labels(s.graph.edges, s.graph.nodes, s.graph.ports);
  trunk.put_back(s.graph.edges);
  place_magistral_onramp_notes(s.graph.edges, s.graph.nodes, s.maps->parent_of);
}

void stage_notes(LayoutState& s) { place_magistral_onramp_notes(s.graph.edges, s.graph.nodes, s.maps->parent_of); }

// Routes are repaired around the boxes and labels they cross; where a route
// had to pass a sibling of its end box, the next iteration widens that gap.
void stage_repair(LayoutState& s) {
  for (const collision_pass::ClearancePush& push :
       collision_pass::fix_edge_box_collisions(s.graph.edges, s.graph.nodes, s.maps->parent_of))
    s.requests.request_clearance(push.container, push.left, push.right, push.gap);
}

void stage_patterns(LayoutState& s) { patterns::apply_patterns(s.graph.edges, s.graph.nodes); }

void stage_reroute(LayoutState& s) { reroute::reroute_off_foreign_boxes(s.graph.edges, s.graph.nodes); }

void stage_straighten(LayoutState& s) { reroute::straighten_routes(s.graph.edges, s.graph.nodes); }

void stage_separate_runs(LayoutState& s) { patterns::separate_shared_runs(s.graph.edges, s.graph.nodes); }

void stage_square_ends(LayoutState& s) {
  reroute::square_route_ends(s.graph.edges, s.graph.nodes, reroute::Tracks::MayShare);
}
void stage_square_ends_again(LayoutState& s) {
  reroute::square_route_ends(s.graph.edges, s.graph.nodes, reroute::Tracks::KeepApart);
}

void stage_ports(LayoutState& s) { s.graph.ports = ports_from_edge_ends(s.graph.edges); }

void stage_label_rescue(LayoutState& s) { rescue_covering_labels(s.graph.edges, s.graph.nodes, s.graph.ports); }

void stage_gap_requests(LayoutState& s) {
  const RootRequests root = s.packed ? RootRequests::Take : RootRequests::Skip;
  GapRequests label_requests =
      sibling_gaps_for_labels(s.graph.edges, s.graph.nodes, s.maps->parent_of, &s.drawn, root);
  for (auto& [key, gap] : s.requests.pairs) label_requests.request_clearance(std::get<0>(key), std::get<1>(key),
                                                                             std::get<2>(key), gap);
  for (auto& [container, gap] : s.requests.containers) label_requests.request_container(container, gap);
  s.boosts_changed = apply_gap_requests(label_requests, s.boosts, s.graph.nodes, root);
  // The channels between packed top-level boxes ask for room for a track
  // per route, each channel for itself.
  // A channel is granted a fifth more than it asks for, so that a route or
  // two more in the next iteration do not ask for yet another one.
  if (s.packed && s.channel_needs.beyond(s.channel_gaps)) {
    s.channel_gaps.grow_to(s.channel_needs.scaled(kChannelHeadroom));
    s.boosts_changed = true;
  }
  s.requests = {};
}

// The loop's stages: what decides the gaps.
const std::array<Stage, 12> kIterationStages{{
    {"pack", stage_pack},
    {"arrange", stage_arrange},
    {"flatten", stage_flatten},
    {"route", stage_route},
    {"labels", stage_labels},
    {"repair", stage_repair},
    {"patterns", stage_patterns},
    {"labels_again", stage_labels},
    {"patterns_again", stage_patterns},
    {"notes_again", stage_notes},
    {"ports", stage_ports},
    {"gap_requests", stage_gap_requests},
}};

// Once the gaps are settled: the repairs of the final routes and labels.
const std::array<Stage, 10> kFinishingStages{{
    {"reroute", stage_reroute},
    {"straighten", stage_straighten},
    {"labels_final", stage_labels},
    {"patterns_final", stage_patterns},
    {"square_ends", stage_square_ends},
    {"separate_runs", stage_separate_runs},
    {"square_ends_again", stage_square_ends_again},
    {"notes_final", stage_notes},
    {"ports_final", stage_ports},
    {"label_rescue", stage_label_rescue},
}};

}  // namespace

void StageTimes::add(std::string_view stage, std::chrono::nanoseconds spent) {
  for (auto& [name, total] : totals)
    if (name == stage) {
      total += spent;
      return;
    }
  totals.emplace_back(stage, spent);
}

std::span<const Stage> iteration_stages() { return kIterationStages; }

std::span<const Stage> finishing_stages() { return kFinishingStages; }

namespace {

// Processor time of the calling thread, so that stage figures stay put when
// other programs share the cores.
std::chrono::nanoseconds thread_time() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

void run_stage(const Stage& stage, LayoutState& state) {
  if (!state.times) {
    stage.run(state);
    return;
  }
  auto start = thread_time();
  stage.run(state);
  state.times->add(stage.name, thread_time() - start);
}

}  // namespace borvane::scene::nested
