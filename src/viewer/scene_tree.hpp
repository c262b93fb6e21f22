#pragma once
// The box tree of a loaded scene by node index: each node's parent among the
// scene's nodes, its children, and the edges that end at it; and the parent
// links by id as the layout engine's stages take them.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/records.hpp"
#include "scene/tree.hpp"

namespace borvane::viewer {

inline constexpr std::int32_t kNone = -1;

class SceneTree {
 public:
  SceneTree() = default;
  // Refers to the graph's texts: the graph must outlive the tree and keep its records.
  explicit SceneTree(const scene::SceneGraph& graph);

  // The node with this id (the first one, should ids repeat), or kNone.
  std::int32_t node(std::string_view id) const;

  // The parent node, or kNone for a top-level node, a parent id that names
  // no node, and a node whose parent links run in a circle.
  std::int32_t parent(std::size_t node) const { return parent_[node]; }
  const std::vector<std::uint32_t>& children(std::size_t node) const { return children_[node]; }
  // The edges that start or end at the node, ascending.
  const std::vector<std::uint32_t>& edges_at(std::size_t node) const { return edges_at_[node]; }
  // The end nodes of an edge, or kNone when an id names no node.
  std::int32_t from(std::size_t edge) const { return ends_[2 * edge]; }
  std::int32_t to(std::size_t edge) const { return ends_[2 * edge + 1]; }

  // Whether `ancestor` is the node itself or one of its ancestors.
  bool holds(std::int32_t ancestor, std::int32_t node) const;

  // Parent id by node id, for the engine's trunk rule.
  const scene::ParentMap& parent_map() const { return parent_map_; }

 private:
  std::unordered_map<std::string_view, std::int32_t> by_id_;
  std::vector<std::int32_t> parent_;
  std::vector<std::vector<std::uint32_t>> children_;
  std::vector<std::vector<std::uint32_t>> edges_at_;
  std::vector<std::int32_t> ends_;
  scene::ParentMap parent_map_;
};

}  // namespace borvane::viewer
