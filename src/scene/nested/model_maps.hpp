#pragma once
// The working maps of the nested view, built once per call from the model,
// and the walks along parent links. Every walk ends when an id repeats, so a
// model whose parent links form a cycle cannot make it loop.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/element.hpp"
#include "scene/tree.hpp"

namespace borvane::scene::nested {

struct ModelMaps {
  std::unordered_map<std::string_view, const domain::Element*> element_by_id;
  // Children by parent id, each list in model order.
  std::unordered_map<std::string_view, std::vector<const domain::Element*>> children_by_parent;
  std::vector<const domain::Element*> roots;  // elements without a parent, in model order
  ParentMap parent_of;
  // Code ids something implements, and ids something extends or inherits.
  std::unordered_set<std::string_view> implemented;
  std::unordered_set<std::string_view> extended;
};

// The maps of a model; they point into `elements` and `relationships`.
ModelMaps build_model_maps(std::span<const domain::Element> elements,
                           std::span<const domain::Relationship> relationships);

// The nearest common ancestor of two ids (an id is its own ancestor). Two
// drawn boxes (both in `drawn`) in different top-level trees meet in the
// virtual root; otherwise none when they share no ancestor.
using DrawnIds = std::unordered_set<std::string_view>;
std::optional<std::string_view> lca_id(std::string_view a, std::string_view b, const ParentMap& parent_of,
                                       const DrawnIds* drawn = nullptr);

// The ancestor-or-self of `id` whose parent is `lca`, or its top-level
// ancestor when no ancestor has that parent.
std::string_view anchor_under_lca(std::string_view id, std::string_view lca, const ParentMap& parent_of);

}  // namespace borvane::scene::nested
