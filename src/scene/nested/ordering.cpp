/*
 * Orders children with the minla solvers, bottom-up, so each subtree is settled before its parent.
 * reorder_by_affinity weights each sibling pair by the relationships between their subtrees and
 * counts each child's links leaving the cell's subtree, then applies best_order_full. The refine
 * pass then reorders the atoms of each child of a system or container with best_order_directed. It
 * pulls them towards whichever adjacent sibling, in the order just made, they relate to. Both
 * passes only rebuild the children vector through rearrange.
 */
#include "scene/nested/ordering.hpp"

#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "scene/arrange/minla.hpp"

namespace borvane::scene::nested {

using domain::Relationship;

namespace {

// The affinity of two siblings per relationship between their subtrees:
// stronger inside containers, where it matters most that related
// components sit together.
double sibling_affinity(ElementKind kind) {
  // Per relationship: 3 between children of a container, 2 between children of a software system,
  // 1 elsewhere.
  if (kind == ElementKind::Container) return 3;
  if (kind == ElementKind::SoftwareSystem) return 2;
  return 1;
}

void collect_ids(const Cell& cell, IdSet& ids) {
  ids.insert(cell.id);
  for (const Cell& child : cell.children) collect_ids(child, ids);
}

// The first child whose subtree holds an id, by a lookup built once per
// group.
class ChildOf {
 public:
  explicit ChildOf(const Cell& cell) {
    for (std::size_t i = 0; i < cell.children.size(); ++i) {
      IdSet ids = subtree_ids(cell.children[i]);
      // An id found under two children keeps the first child's index, since emplace skips existing
      // keys.
      for (std::string_view id : ids) index_.emplace(id, i);
    }
  }
  std::optional<std::size_t> operator()(std::string_view id) const {
    auto it = index_.find(id);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> index_;
};

std::vector<std::string> child_labels(const Cell& cell) {
  std::vector<std::string> labels;
  for (const Cell& child : cell.children) labels.push_back(child.id);
  return labels;
}

void rearrange(Cell& cell, const minla::Order& order) {
  std::vector<Cell> children;
  children.reserve(order.size());
  // order must list each old index once; every child is moved into its new slot.
  for (std::size_t i : order) children.push_back(std::move(cell.children[i]));
  cell.children = std::move(children);
}

bool has_code_child(const Cell& cell) {
  for (const Cell& child : cell.children)
    if (child.kind == ElementKind::Code) return true;
  return false;
}

}  // namespace

IdSet subtree_ids(const Cell& cell) {
  IdSet ids;
  collect_ids(cell, ids);
  return ids;
}

void reorder_by_affinity(Cell& cell, std::span<const Relationship> relationships) {
  for (Cell& child : cell.children) reorder_by_affinity(child, relationships);
  const std::size_t n = cell.children.size();
  if (n < 2) return;
  ChildOf child_of(cell);
  const IdSet own = subtree_ids(cell);
  const double h = sibling_affinity(cell.kind);
  minla::Weights w(n);
  std::vector<double> ext(n, 0.0);
  for (const Relationship& r : relationships) {
    auto i = child_of(r.from_id);
    auto j = child_of(r.to_id);
    if (i && j) {
      if (*i != *j) w.add_symmetric(*i, *j, h);
    } else if (i) {
      if (!own.contains(r.to_id)) ext[*i] += 1;
    } else if (j) {
      if (!own.contains(r.from_id)) ext[*j] += 1;
    }
  }
  rearrange(cell, minla::best_order_full(n, w, ext, child_labels(cell)));
}

void refine_atoms_toward_comp_neighbors(Cell& cell, std::span<const Relationship> relationships) {
  for (Cell& child : cell.children) refine_atoms_toward_comp_neighbors(child, relationships);
  if (cell.kind != ElementKind::SoftwareSystem && cell.kind != ElementKind::Container) return;
  const std::size_t n = cell.children.size();
  for (std::size_t k = 0; k < n; ++k) {
    IdSet left = k > 0 ? subtree_ids(cell.children[k - 1]) : IdSet{};
    IdSet right = k + 1 < n ? subtree_ids(cell.children[k + 1]) : IdSet{};
    // The neighbours are the adjacent siblings in the current order; the first child has no left
    // set and the last has no right set.
    refine_one_shell_atoms(cell.children[k], left, right, relationships);
  }
}

void refine_one_shell_atoms(Cell& shell, const IdSet& left, const IdSet& right,
                            std::span<const Relationship> relationships) {
  for (Cell& child : shell.children)
    if (child.group || child.kind == ElementKind::Component) refine_one_shell_atoms(child, {}, {}, relationships);
  const std::size_t n = shell.children.size();
  if (n < 2) return;
  // Only components, containers and shells holding a code child are reordered.
  if (shell.kind != ElementKind::Component && shell.kind != ElementKind::Container && !has_code_child(shell)) return;
  ChildOf child_of(shell);
  minla::Weights w(n);
  std::vector<double> pull_left(n, 0.0), pull_right(n, 0.0);
  auto pull = [&](std::size_t child, std::string_view outside) {
    if (right.contains(outside)) pull_right[child] += 2;
    else if (left.contains(outside)) pull_left[child] += 2;
  };
  for (const Relationship& r : relationships) {
    auto i = child_of(r.from_id);
    auto j = child_of(r.to_id);
    if (i && j) {
      if (*i != *j) w.add_symmetric(*i, *j, 1);
    } else if (j) {
      pull(*j, r.from_id);
    } else if (i) {
      pull(*i, r.to_id);
    }
  }
  bool pulled = false;
  for (std::size_t k = 0; k < n; ++k) pulled = pulled || pull_left[k] != 0 || pull_right[k] != 0;
  // With no pull from either side, the order is kept as it is.
  if (!pulled) return;
  rearrange(shell, minla::best_order_directed(n, w, pull_left, pull_right, child_labels(shell)));
}

}  // namespace borvane::scene::nested
