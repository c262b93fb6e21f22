/*
 * Indexes the model in one pass (ids, child lists, parent links, roots) and marks the targets of
 * relationships described as implementing or extending. lca_id and anchor_under_lca walk the
 * parent links built here.
 */
#include "scene/nested/model_maps.hpp"

#include "domain/text.hpp"

namespace borvane::scene::nested {

using domain::Element;
using domain::Relationship;

ModelMaps build_model_maps(std::span<const Element> elements, std::span<const Relationship> relationships) {
  ModelMaps maps;
  for (const Element& e : elements) {
    maps.element_by_id.emplace(e.id, &e);
    if (e.parent_id) {
      maps.children_by_parent[*e.parent_id].push_back(&e);
      maps.parent_of.emplace(e.id, *e.parent_id);
    } else {
      maps.roots.push_back(&e);
    }
  }
  for (const Relationship& r : relationships) {
    // Matching is a case-insensitive substring test; a description containing both words counts
    // only as implements.
    std::string description = domain::ascii_lower(r.description ? std::string_view(*r.description) : "");
    if (description.find("implements") != std::string::npos) {
      maps.implemented.insert(r.to_id);
    } else if (description.find("extends") != std::string::npos ||
               description.find("inherit") != std::string::npos) {
      maps.extended.insert(r.to_id);
    }
  }
  return maps;
}

std::optional<std::string_view> lca_id(std::string_view a, std::string_view b, const ParentMap& parent_of,
                                       const DrawnIds* drawn) {
  std::unordered_set<std::string_view> ancestors_of_a;
  walk_up(a, parent_of, [&](std::string_view id) {
    ancestors_of_a.insert(id);
    return false;
  });
  std::optional<std::string_view> common;
  // Walking up from b, the first id that is also above a is the nearest common ancestor.
  walk_up(b, parent_of, [&](std::string_view id) {
    if (!ancestors_of_a.contains(id)) return false;
    common = id;
    return true;
  });
  if (!common && drawn && drawn->contains(a) && drawn->contains(b)) return kVirtualRoot;
  return common;
}

std::string_view anchor_under_lca(std::string_view id, std::string_view lca, const ParentMap& parent_of) {
  std::string_view anchor = id;
  walk_up(id, parent_of, [&](std::string_view current) {
    anchor = current;
    auto it = parent_of.find(current);
    // The walk stops once the current id's parent is lca; if that never happens, anchor is the
    // last id the walk reached.
    return it != parent_of.end() && it->second == lca;
  });
  return anchor;
}

}  // namespace borvane::scene::nested
