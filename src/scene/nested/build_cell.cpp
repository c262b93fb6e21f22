/*
 * Builds the nested view's cell tree from the model: a recursive walk over children_by_parent
 * makes one cell per element, sizes childless cells as leaves and may pack groups at once.
 * wrap_in_ancestors then nests a finished focus tree inside wrapper cells for its ancestors and
 * renumbers depths. annotate_code_stereotypes afterwards upgrades code cells that relationships
 * mark and grows their boxes.
 */
#include "scene/nested/build_cell.hpp"

#include <algorithm>
#include <unordered_set>

#include "domain/text.hpp"
#include "scene/nested/packing.hpp"
#include "scene/records.hpp"
#include "scene/text/class_box.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::nested {

using domain::Element;
using domain::Relationship;

namespace {

constexpr double kLeafMinHeight = 70;
// A focus wrapper holds its child at this offset and is this much larger.
constexpr double kWrapX = 28;
constexpr double kWrapY = 76;
constexpr double kWrapExtraW = 56;
constexpr double kWrapExtraH = 104;
constexpr double kWrapMinH = 70;

// Copies only identity fields; position and size stay zero until sizing or packing sets them.
Cell cell_of(const Element& e, std::uint32_t depth) {
  Cell cell;
  cell.id = e.id;
  cell.kind = e.kind;
  cell.name = e.name;
  cell.parent_id = e.parent_id;
  cell.url = e.url;
  cell.depth = depth;
  return cell;
}

// Code leaves are sized as UML class boxes from their members and stereotype; every other kind is
// sized from its name and kind text, at least its kind's leaf width wide and 70 high.
void size_leaf(Cell& cell, const Element& e) {
  if (e.kind == ElementKind::Code) {
    cell.members = class_members_for(e);
    cell.stereotype = stereotype_of_technology(e.technology);
    BoxSize size = class_box_size(cell.name, cell.stereotype, cell.members);
    cell.w = size.w;
    cell.h = size.h;
    return;
  }
  BoxSize size = leaf_size_for_text(cell.name, e.kind.text(), build_constants(e.kind).leaf_min_width, kLeafMinHeight);
  cell.w = size.w;
  cell.h = size.h;
}

// `path` holds the ids on the current recursion chain, and each id is erased on return, so only an
// ancestor, not a sibling subtree, blocks a child. Its string_views point into the elements, which
// must outlive the call.
Cell build_on_path(const Element& e, const ModelMaps& maps, std::uint32_t depth,
                   std::span<const Relationship> relationships, FirstPack first_pack,
                   std::unordered_set<std::string_view>& path) {
  Cell cell = cell_of(e, depth);
  path.insert(e.id);
  if (auto it = maps.children_by_parent.find(e.id); it != maps.children_by_parent.end()) {
    for (const Element* child : it->second) {
      if (path.contains(child->id)) continue;  // a parent cycle
      cell.children.push_back(build_on_path(*child, maps, depth + 1, relationships, first_pack, path));
    }
  }
  path.erase(e.id);
  // An element whose children were all skipped as cycles is sized as a leaf too.
  if (cell.children.empty()) {
    size_leaf(cell, e);
    return cell;
  }
  cell.group = true;
  // With Skip, children keep x = y = 0 and the group keeps zero size.
  if (first_pack == FirstPack::Pack) {
    KindConstants k = build_constants(e.kind);
    pack_children_into(cell, e.kind, {}, k.gap, k.inset, k.extra_bottom);
  }
  return cell;
}

void collect_ids(const Cell& cell, std::unordered_set<std::string>& ids) {
  ids.insert(cell.id);
  for (const Cell& child : cell.children) collect_ids(child, ids);
}

}  // namespace

std::optional<std::string> stereotype_of_technology(const std::optional<std::string>& technology) {
  if (!technology) return std::nullopt;
  std::string t = domain::ascii_lower(*technology);
  if (t == "fn" || t == "function" || t == "method") return "Function";
  if (t == "class" || t == "struct" || t == "type") return "Class";
  if (t == "trait" || t == "protocol" || t == "interface") return "Interface";
  if (t == "enum") return "Enum";
  if (t == "base" || t == "abstract") return "Base";
  return std::nullopt;
}

Cell build_cell(const Element& element, const ModelMaps& maps, std::uint32_t depth,
                std::span<const Relationship> relationships, FirstPack first_pack) {
  std::unordered_set<std::string_view> path;
  return build_on_path(element, maps, depth, relationships, first_pack, path);
}

Cell wrap_in_ancestors(Cell focus, const ModelMaps& maps) {
  std::unordered_set<std::string> in_tree;
  collect_ids(focus, in_tree);
  std::optional<std::string> parent = focus.parent_id;
  Cell root = std::move(focus);
  while (parent) {
    auto it = maps.element_by_id.find(*parent);
    // Wrapping stops at an unknown parent id, or at an ancestor already in the tree, which ends a
    // parent cycle.
    if (it == maps.element_by_id.end() || in_tree.contains(it->second->id)) break;
    const Element& ancestor = *it->second;
    in_tree.insert(ancestor.id);
    Cell wrapper = cell_of(ancestor, 0);
    wrapper.group = true;
    root.x = kWrapX;
    root.y = kWrapY;
    // For example, a 200 by 150 cell under a container gives a wrapper of max(256, 190) = 256 by
    // max(254, 70) = 254.
    wrapper.w = std::max(kWrapExtraW + root.w, build_constants(ancestor.kind).min_width);
    wrapper.h = std::max(kWrapExtraH + root.h, kWrapMinH);
    wrapper.children.push_back(std::move(root));
    root = std::move(wrapper);
    parent = ancestor.parent_id;
  }
  // Wrappers were built at depth 0; this renumbers the whole tree from the outermost wrapper down.
  redepth(root, 0);
  return root;
}

void redepth(Cell& cell, std::uint32_t depth) {
  cell.depth = depth;
  for (Cell& child : cell.children) redepth(child, depth + 1);
}

void annotate_code_stereotypes(Cell& cell, const ModelMaps& maps) {
  if (cell.kind == ElementKind::Code) {
    std::optional<std::string> stereotype;
    // Being implemented wins over being extended. A class box only grows, so its position is kept
    // and no parent is re-packed here.
    if (maps.implemented.contains(cell.id)) stereotype = "Interface";
    else if (maps.extended.contains(cell.id)) stereotype = "Base";
    if (stereotype) {
      cell.stereotype = std::move(stereotype);
      BoxSize size = class_box_size(cell.name, cell.stereotype, cell.members);
      cell.w = std::max(cell.w, size.w);
      cell.h = std::max(cell.h, size.h);
    }
  }
  for (Cell& child : cell.children) annotate_code_stereotypes(child, maps);
}

}  // namespace borvane::scene::nested
