/*
 * Decides which edges of the nested view are trunk edges and sizes the note boxes their labels
 * get. trunk_edges indexes nodes by id and asks is_trunk per edge. is_trunk compares the ends'
 * parents first and, failing that, walks parent links to each end's nearest container or system.
 */
#include "viewer/trunk_notes.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace borvane::viewer {

namespace {

using NodeMap = std::unordered_map<std::string_view, const ViewerNode*>;

bool is_shell(const ViewerNode& node) {
  return node.kind == "container" || ((node.kind == "component" || node.kind == "software_system") && node.group);
}

// The nearest of the id and its ancestors that is a container or system
// node; ids without a node are passed over. A cycle ends the walk.
std::optional<std::string_view> enclosing_container(std::string_view id, const NodeMap& nodes) {
  std::unordered_set<std::string_view> seen;
  std::optional<std::string_view> at = id;
  while (at && seen.insert(*at).second) {
    auto it = nodes.find(*at);
    if (it == nodes.end()) return std::nullopt;  // the walk needs parent links, which only nodes carry
    const ViewerNode& node = *it->second;
    if (node.kind == "container" || node.kind == "software_system") return at;
    at = node.parent_id ? std::optional<std::string_view>(*node.parent_id) : std::nullopt;
  }
  return std::nullopt;
}

bool is_trunk(const ViewerEdge& edge, const NodeMap& nodes) {
  auto from = nodes.find(edge.from);
  auto to = nodes.find(edge.to);
  // An edge with an end that has no node is never a trunk.
  if (from == nodes.end() || to == nodes.end()) return false;
  const ViewerNode& a = *from->second;
  const ViewerNode& b = *to->second;
  if (a.parent_id && b.parent_id && *a.parent_id == *b.parent_id) return is_shell(a) && is_shell(b);
  // The walk starts at the node itself, so an edge from a container to its own child finds that
  // container at both ends and is not a trunk.
  const auto ca = enclosing_container(a.id, nodes);
  const auto cb = enclosing_container(b.id, nodes);
  // An end without an enclosing container counts as different, which makes the edge a trunk.
  return !(ca && cb && *ca == *cb);
}

std::size_t scalar_values(std::string_view line) {
  return static_cast<std::size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<bool> trunk_edges(const ViewerScene& scene) {
  std::vector<bool> out(scene.edges.size(), false);
  if (scene.mode != "all") return out;
  NodeMap nodes;
  // The keys view the nodes' own ids, so the map is valid only while scene is; with duplicate ids
  // emplace keeps the first.
  for (const ViewerNode& node : scene.nodes) nodes.emplace(node.id, &node);
  for (std::size_t i = 0; i < scene.edges.size(); ++i) out[i] = is_trunk(scene.edges[i], nodes);
  return out;
}

Aabb note_box(std::string_view label, double x, double y) {
  std::size_t longest = 0;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = label.find('\n', start);
    longest = std::max(longest, scalar_values(label.substr(start, end - start)));
    ++lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Example: label "ab\ncde" has 2 lines, the longest of 3 characters, so the box runs from x − 4
  // to x + 28.8 and from y − 11 to y + 17. An empty label still counts as one line.
  const double width = 5.6 * static_cast<double>(longest) + 12;
  return {x - 4, y - 11, x + width, y - 11 + 12 * static_cast<double>(lines) + 4};
}

}  // namespace borvane::viewer
