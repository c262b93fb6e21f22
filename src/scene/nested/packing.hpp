#pragma once
// Packing: the children of a group placed inside it by shape embedding, with
// overlaps pushed apart, and the group sized around them.
#include <span>
#include <string>
#include <unordered_map>

#include "domain/element.hpp"
#include "scene/arrange/shapes.hpp"
#include "scene/nested/cell.hpp"

namespace borvane::scene::nested {

// Requested sibling gaps by group id.
using GapBoosts = std::unordered_map<std::string, double>;

// Embeddings already computed, keyed by the exact sizes, gap and weights
// they were computed for: the layout loop re-packs every group in every
// iteration, and most groups see the same input again.
class PackMemo {
 public:
  const shapes::EmbedResult& embed(std::span<const shapes::Size> sizes, double gap, const shapes::Weights& weights);

 private:
  std::unordered_map<std::string, shapes::EmbedResult> results_;
};

// The sibling gap a group of `kind` packs with when `g` is asked for: never
// below the kind's own gap.
double effective_gap(ElementKind kind, double g);

// Places the children of a group cell (inset p, header band, gap g, extra
// bottom e of `kind`) and sets its size. Relationships between the
// children's subtrees pull related children together.
void pack_children_into(Cell& cell, ElementKind kind, std::span<const domain::Relationship> relationships, double g,
                        double p, double e, PackMemo* memo = nullptr);

// Re-packs every group cell bottom-up with the loop's constants and the
// current gap boosts.
void apply_gap_boosts(std::span<Cell> roots, const GapBoosts& boosts,
                      std::span<const domain::Relationship> relationships, PackMemo* memo = nullptr);

}  // namespace borvane::scene::nested
