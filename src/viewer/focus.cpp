/*
 * Finds what a selection relates to. A selected node takes precedence over a selected edge, and
 * with neither selected the result is empty. For an edge, the result is the edge and its known end
 * nodes. For a node, the edges come from anywhere in its subtree and the nodes from their far
 * ends.
 */
#include "viewer/focus.hpp"

#include <algorithm>

namespace borvane::viewer {

namespace {

// Skips kNone and any node already marked in `seen`, so each node is listed at most once.
void add_once(std::vector<std::uint32_t>& list, std::vector<bool>& seen, std::int32_t node) {
  if (node == kNone || seen[node]) return;
  seen[node] = true;
  list.push_back(static_cast<std::uint32_t>(node));
}

// The node and everything inside it.
std::vector<std::uint32_t> subtree(const SceneTree& tree, std::uint32_t root) {
  // Breadth-first walk that appends children while indexing the growing vector. For example, root
  // 5 with children 6 and 7, where 6 has child 8, yields 5, 6, 7, 8.
  std::vector<std::uint32_t> out{root};
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto& children = tree.children(out[k]);
    out.insert(out.end(), children.begin(), children.end());
  }
  return out;
}

Related related_to_node(const LoadedScene& scene, std::uint32_t node) {
  const SceneTree& tree = scene.tree();
  Related out;
  const std::vector<std::uint32_t> inside = subtree(tree, node);
  std::vector<bool> within(scene.graph().nodes.size(), false);
  for (std::uint32_t n : inside) within[n] = true;
  const auto outside = [&](std::int32_t n) { return n == kNone || !within[n]; };
  for (std::uint32_t n : inside) {
    for (std::uint32_t e : tree.edges_at(n)) {
      const bool own = tree.from(e) == static_cast<std::int32_t>(node) || tree.to(e) == static_cast<std::int32_t>(node);
      // An edge is kept if it touches the node itself or leaves the subtree. An edge between two
      // descendants is dropped.
      if (own || outside(tree.from(e)) || outside(tree.to(e))) out.edges.push_back(e);
    }
  }
  // The same edge can be listed at both of its inside ends, so the edge list is sorted and
  // deduplicated.
  std::sort(out.edges.begin(), out.edges.end());
  out.edges.erase(std::unique(out.edges.begin(), out.edges.end()), out.edges.end());
  std::vector<bool> seen(scene.graph().nodes.size(), false);
  seen[node] = true;
  for (std::uint32_t e : out.edges) {
    const std::int32_t from = tree.from(e);
    const std::int32_t to = tree.to(e);
    // Adds the far end of each edge: `to` when `from` lies inside the subtree, else `from`. The
    // selected node was marked seen beforehand, so it is never listed itself.
    add_once(out.nodes, seen, from != kNone && within[from] ? to : from);
  }
  return out;
}

}  // namespace

Related related_to(const LoadedScene& scene, const Focus& focus) {
  if (focus.selected_node != kNone) return related_to_node(scene, static_cast<std::uint32_t>(focus.selected_node));
  Related out;
  if (focus.selected_edge == kNone) return out;
  const auto e = static_cast<std::uint32_t>(focus.selected_edge);
  out.edges.push_back(e);
  std::vector<bool> seen(scene.graph().nodes.size(), false);
  add_once(out.nodes, seen, scene.tree().from(e));
  add_once(out.nodes, seen, scene.tree().to(e));
  return out;
}

}  // namespace borvane::viewer
