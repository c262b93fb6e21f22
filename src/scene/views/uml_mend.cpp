#include "scene/views/uml_mend.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "scene/labels/edge_labels.hpp"
#include "scene/labels/label_rescue.hpp"
#include "scene/repair/foreign_reroute.hpp"
#include "scene/repair/patterns.hpp"
#include "scene/repair/run_separation.hpp"
#include "scene/repair/square_ends.hpp"
#include "scene/views/route_levels.hpp"

namespace borvane::scene {

namespace {

// Route ends lie on the router's half-unit lattice, so an end within this of
// its port's position is still at the port.
constexpr double kLattice = 0.25;

// The letter of the side of `box` that `p` lies on (the nearest side).
char side_letter(const SceneNode& box, Point p) {
  const std::array<std::pair<double, char>, 4> d{{{std::abs(p.second - box.y), 'n'},
                                                  {std::abs(p.first - (box.x + box.w)), 'e'},
                                                  {std::abs(p.second - (box.y + box.h)), 's'},
                                                  {std::abs(p.first - box.x), 'w'}}};
  return std::min_element(d.begin(), d.end(), [](auto& a, auto& b) { return a.first < b.first; })->second;
}

// Port ids are "node:side:slot"; the slot after the last colon.
long slot_of(const std::string& id) {
  const std::size_t colon = id.rfind(':');
  return colon == std::string::npos ? -1 : std::strtol(id.c_str() + colon + 1, nullptr, 10);
}

// Separating shared runs moves the ends of routes that left one port
// together along the port's side. Each moved end gets a port of its own, at
// the end, with the next free slot of that side; ports no route uses any
// more leave the list.
void fit_ports_to_route_ends(SceneGraph& graph) {
  std::unordered_map<std::string_view, const SceneNode*> nodes;
  for (const SceneNode& n : graph.nodes) nodes.emplace(n.id, &n);
  std::unordered_map<std::string, ScenePort> old;
  std::map<std::pair<std::string, char>, long> last_slot;
  for (const ScenePort& p : graph.ports) {
    const std::size_t colon = p.id.rfind(':');
    if (colon != std::string::npos && colon >= 2) {
      long& last = last_slot[{p.node_id, p.id[colon - 1]}];
      last = std::max(last, slot_of(p.id));
    }
    old.emplace(p.id, p);
  }
  std::vector<ScenePort> ports;
  std::unordered_set<std::string> listed;
  std::map<std::tuple<std::string, double, double>, std::string> moved;  // (node, x, y) -> its new port
  const auto fit = [&](const std::string& node_id, std::string& port_id, Point end) {
    auto it = old.find(port_id);
    auto node = nodes.find(node_id);
    if (it == old.end() || node == nodes.end()) return;
    const ScenePort& port = it->second;
    if (std::abs(port.x - end.first) > kLattice || std::abs(port.y - end.second) > kLattice) {
      auto [at, added] = moved.try_emplace({node_id, end.first, end.second});
      if (added) {
        const char side = side_letter(*node->second, end);
        long& last = last_slot[{node_id, side}];
        at->second = node_id + ":" + side + ":" + std::to_string(++last);
      }
      port_id = at->second;
      if (listed.insert(port_id).second) ports.push_back({port_id, node_id, end.first, end.second});
      return;
    }
    if (listed.insert(port_id).second) ports.push_back(port);
  };
  for (SceneEdge& e : graph.edges) {
    if (e.points.empty()) continue;
    fit(e.from, e.from_port, e.points.front());
    fit(e.to, e.to_port, e.points.back());
  }
  graph.ports = std::move(ports);
}

}  // namespace

void mend_code_view(SceneGraph& graph, double stub) {
  move_to_free_levels(graph.edges, graph.nodes, stub);
  reroute::reroute_off_foreign_boxes(graph.edges, graph.nodes);
  patterns::NodeMap nodes;
  for (const SceneNode& n : graph.nodes) nodes.emplace(n.id, &n);
  patterns::spread_arrow_fans(graph.edges, nodes);
  reroute::square_route_ends(graph.edges, graph.nodes, reroute::Tracks::MayShare);
  stack_shared_runs(graph.edges, graph.nodes);
  patterns::separate_shared_runs(graph.edges, graph.nodes);
  reroute::square_route_ends(graph.edges, graph.nodes, reroute::Tracks::KeepApart);
  fit_ports_to_route_ends(graph);
  place_edge_labels(graph.edges, graph.nodes, graph.ports);
  rescue_covering_labels(graph.edges, graph.nodes, graph.ports);
}

}  // namespace borvane::scene
