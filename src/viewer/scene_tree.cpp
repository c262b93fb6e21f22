/*
 * SceneTree indexes nodes by id, keyed on views of the graph's ids. It resolves parent ids to
 * indices, cuts cycles, and then builds child lists and the edges at each node. holds and the zoom
 * code walk parent_ upward, which ends only because cut_cycles ran first.
 */
#include "viewer/scene_tree.hpp"

namespace borvane::viewer {

namespace {

// Breaks parent links that run in a circle: walking up from every node, a
// node met twice on one walk loses its parent link.
void cut_cycles(std::vector<std::int32_t>& parent) {
  std::vector<std::uint8_t> state(parent.size(), 0);  // 0 unseen, 1 on the current walk, 2 done
  std::vector<std::int32_t> walk;
  for (std::size_t start = 0; start < parent.size(); ++start) {
    walk.clear();
    std::int32_t at = static_cast<std::int32_t>(start);
    // A walk stops at a root or at a node an earlier walk finished, so each node joins one walk
    // and the pass is linear.
    while (at != kNone && state[at] == 0) {
      state[at] = 1;
      walk.push_back(at);
      // A parent already on this walk closes a loop; cutting the link makes this node the chain's
      // top. Example: 0→1→2→0: walking from 0 marks 0, 1 and 2, and at 2 the parent 0 is on the
      // walk, so parent[2] becomes kNone.
      if (parent[at] != kNone && state[parent[at]] == 1) parent[at] = kNone;
      at = parent[at];
    }
    for (std::int32_t n : walk) state[n] = 2;
  }
}

}  // namespace

SceneTree::SceneTree(const scene::SceneGraph& graph) {
  const std::size_t count = graph.nodes.size();
  by_id_.reserve(count);
  // emplace keeps the first index when an id repeats.
  for (std::size_t i = 0; i < count; ++i) by_id_.emplace(graph.nodes[i].id, static_cast<std::int32_t>(i));
  parent_.assign(count, kNone);
  for (std::size_t i = 0; i < count; ++i) {
    const scene::SceneNode& n = graph.nodes[i];
    if (!n.parent_id) continue;
    // The raw id is kept even when it names no node or the node itself.
    parent_map_.emplace(n.id, *n.parent_id);
    const std::int32_t p = node(*n.parent_id);
    // A node naming itself stays top-level; an unknown id already gives kNone.
    if (p != static_cast<std::int32_t>(i)) parent_[i] = p;
  }
  cut_cycles(parent_);
  children_.assign(count, {});
  for (std::size_t i = 0; i < count; ++i) {
    // Children come out in ascending index order.
    if (parent_[i] != kNone) children_[parent_[i]].push_back(static_cast<std::uint32_t>(i));
  }
  edges_at_.assign(count, {});
  ends_.reserve(2 * graph.edges.size());
  for (std::size_t e = 0; e < graph.edges.size(); ++e) {
    const std::int32_t a = node(graph.edges[e].from);
    const std::int32_t b = node(graph.edges[e].to);
    ends_.push_back(a);
    ends_.push_back(b);
    if (a != kNone) edges_at_[a].push_back(static_cast<std::uint32_t>(e));
    // An edge from a node to itself is listed once there; lists are ascending since e increases.
    if (b != kNone && b != a) edges_at_[b].push_back(static_cast<std::uint32_t>(e));
  }
}

std::int32_t SceneTree::node(std::string_view id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? kNone : it->second;
}

bool SceneTree::holds(std::int32_t ancestor, std::int32_t node) const {
  for (std::int32_t at = node; at != kNone; at = parent_[at]) {
    if (at == ancestor) return true;
  }
  return false;
}

}  // namespace borvane::viewer
