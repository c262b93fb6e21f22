#include "scene/nested/stages.hpp"

#include "scene/labels/edge_labels.hpp"
#include "scene/nested/flatten.hpp"

namespace borvane::scene::nested {

namespace {

void stage_pack(LayoutState& s) { apply_gap_boosts(s.roots, s.boosts, s.relationships, &s.pack_memo); }

void stage_arrange(LayoutState& s) { arrange_top_level(s.roots); }

void stage_flatten(LayoutState& s) {
  s.graph.nodes.clear();
  for (const Cell& root : s.roots) flatten_cell(root, s.graph.nodes, 0, 0);
}

// Routing lands with the highway and bus routers; the loop runs without
// edges until then.
void stage_route(LayoutState& s) {
  s.graph.edges.clear();
  s.graph.ports.clear();
}

void stage_labels(LayoutState& s) { place_edge_labels(s.graph.edges, s.graph.nodes, s.graph.ports); }

// Collision repair and route patterns land with the repair stages.
void stage_repair(LayoutState&) {}
void stage_patterns(LayoutState&) {}

// The port list is rebuilt from the route ends once routing lands.
void stage_ports(LayoutState&) {}

void stage_gap_requests(LayoutState& s) {
  GapRequests label_requests = sibling_gaps_for_labels(s.graph.edges, s.graph.nodes, s.maps->parent_of);
  for (auto& [key, gap] : s.requests.pairs) label_requests.request_clearance(std::get<0>(key), std::get<1>(key),
                                                                             std::get<2>(key), gap);
  s.boosts_changed = apply_gap_requests(label_requests, s.boosts, s.graph.nodes);
  s.requests = {};
}

const std::array<Stage, 9> kStages{{
    {"pack", stage_pack},
    {"arrange", stage_arrange},
    {"flatten", stage_flatten},
    {"route", stage_route},
    {"labels", stage_labels},
    {"repair", stage_repair},
    {"patterns", stage_patterns},
    {"ports", stage_ports},
    {"gap_requests", stage_gap_requests},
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

const std::array<Stage, 9>& iteration_stages() { return kStages; }

void run_stage(const Stage& stage, LayoutState& state) {
  if (!state.times) {
    stage.run(state);
    return;
  }
  auto start = std::chrono::steady_clock::now();
  stage.run(state);
  state.times->add(stage.name, std::chrono::steady_clock::now() - start);
}

}  // namespace borvane::scene::nested
