#pragma once
// The box tree as the layout stages see it: parent links by element id, and
// a walk along them that ends when an id repeats, so a model whose parent
// links form a cycle cannot make any stage loop.
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace borvane::scene {

// Parent id by element id (elements with a parent only). The views point
// into the model's records, which outlive every layout stage.
using ParentMap = std::unordered_map<std::string_view, std::string_view>;

// The virtual root above every top-level box: the common ancestor of boxes
// in different top-level trees. No element can have the empty id.
inline constexpr std::string_view kVirtualRoot{};

// Calls visit(id) for `id` and each of its ancestors, nearest first, until
// visit returns true, a parent link ends, or an id repeats. Tells whether
// visit returned true.
template <class Visit>
bool walk_up(std::string_view id, const ParentMap& parent_of, Visit&& visit) {
  std::unordered_set<std::string_view> seen;
  for (;;) {
    if (!seen.insert(id).second) return false;
    if (visit(id)) return true;
    auto it = parent_of.find(id);
    if (it == parent_of.end()) return false;
    id = it->second;
  }
}

// The parent of an id, if it has one.
inline const std::string_view* parent_in(const ParentMap& parent_of, std::string_view id) {
  auto it = parent_of.find(id);
  return it == parent_of.end() ? nullptr : &it->second;
}

// Whether `ancestor` is reached by following parent links up from the
// parent of `descendant` (a box is not its own ancestor).
inline bool is_ancestor(std::string_view ancestor, std::string_view descendant, const ParentMap& parent_of) {
  const std::string_view* parent = parent_in(parent_of, descendant);
  if (!parent) return false;
  return walk_up(*parent, parent_of, [&](std::string_view id) { return id == ancestor; });
}

}  // namespace borvane::scene
