/*
 * Sizes each group cell by packing its children. pack_children_into embeds the child sizes with a
 * weighted shape search, places them under the header band inside the inset, pushes overlaps
 * apart, shifts the children back inside and takes the bounding size. repack_tree runs this
 * bottom-up, so every child is sized before its parent packs it. PackMemo caches each embedding
 * under a byte key built from the gap, sizes and weights.
 */
#include "scene/nested/packing.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/geom/aabb.hpp"
#include "scene/nested/ordering.hpp"
#include "scene/records.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::nested {

using domain::Relationship;

namespace {

constexpr double kMinGroupHeight = 118;
constexpr double kMinBoostedGap = 56;
constexpr double kMinOverlapMargin = 24;
constexpr std::size_t kSweepsPerChild = 6;

// Relationships between the subtrees of two different children, counted
// once in each direction.
shapes::Weights child_weights(const Cell& cell, std::span<const Relationship> relationships) {
  const std::size_t n = cell.children.size();
  // Without relationships the weights are empty, and the memo key gets no weight bytes.
  if (relationships.empty()) return shapes::Weights(0);
  std::unordered_map<std::string_view, std::size_t> child_of;
  for (std::size_t i = 0; i < n; ++i)
    for (std::string_view id : subtree_ids(cell.children[i])) child_of.emplace(id, i);
  shapes::Weights w(n);
  for (const Relationship& r : relationships) {
    auto from = child_of.find(r.from_id);
    auto to = child_of.find(r.to_id);
    if (from == child_of.end() || to == child_of.end() || from->second == to->second) continue;
    w.add_symmetric(from->second, to->second, 1);
  }
  return w;
}

// Appends the double's raw bytes, so a key matches only bit-identical values.
void append_bytes(std::string& key, double v) {
  char bytes[sizeof(double)];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof bytes);
}

// Pushes overlapping children apart (each box kept `margin` clear of the
// others) until nothing moves or 6n sweeps have run.
void remove_overlaps(std::vector<Cell>& children, double margin) {
  const std::size_t n = children.size();
  bool moved = true;
  // Stops after a sweep with no move or after 6n sweeps, whichever comes first.
  for (std::size_t sweep = 0; moved && sweep < kSweepsPerChild * n; ++sweep) {
    moved = false;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        Cell& a = children[i];
        Cell& b = children[j];
        Aabb grown = Aabb::from_rect(a.x, a.y, a.w, a.h).expanded(margin);
        double ox = std::min(grown.max_x, b.x + b.w) - std::max(grown.min_x, b.x);
        double oy = std::min(grown.max_y, b.y + b.h) - std::max(grown.min_y, b.y);
        if (!(ox > 0 && oy > 0)) continue;
        moved = true;
        // Pushes along the axis of smaller overlap and moves the box whose centre lies right or
        // below. Example: a at x 0, w 100, margin 12, b at x 105: grown max_x is 112, so ox is 7
        // and b moves right by 8 to 113.
        if (ox <= oy) {
          bool b_left_of_a = b.x + b.w / 2 < a.x + a.w / 2;
          (b_left_of_a ? a : b).x += ox + 1;
        } else {
          bool b_above_a = b.y + b.h / 2 < a.y + a.h / 2;
          (b_above_a ? a : b).y += oy + 1;
        }
      }
  }
}

void repack_tree(Cell& cell, const GapBoosts& boosts, std::span<const Relationship> relationships, PackMemo* memo) {
  for (Cell& child : cell.children) repack_tree(child, boosts, relationships, memo);
  if (!cell.group) return;
  ElementKind kind = pack_kind(cell.kind);
  KindConstants k = build_constants(kind);
  double g = k.gap;
  if (!boosts.empty()) {
    auto it = boosts.find(cell.id);
    // With any boost present, every group's gap rises to at least 56, including groups with no
    // boost of their own.
    g = std::max({g, kMinBoostedGap, it == boosts.end() ? 0.0 : it->second});
  }
  pack_children_into(cell, kind, relationships, g, k.inset, k.extra_bottom, memo);
}

}  // namespace

const shapes::EmbedResult& PackMemo::embed(std::span<const shapes::Size> sizes, double gap,
                                           const shapes::Weights& weights) {
  std::string key;
  key.reserve(sizeof(double) * (2 + 2 * sizes.size() + weights.values.size()));
  append_bytes(key, gap);
  append_bytes(key, static_cast<double>(sizes.size()));
  for (const shapes::Size& s : sizes) {
    append_bytes(key, s.w);
    append_bytes(key, s.h);
  }
  for (double w : weights.values) append_bytes(key, w);
  auto it = results_.find(key);
  if (it == results_.end()) it = results_.emplace(std::move(key), shapes::pick_best_embed_weighted(sizes, gap, weights)).first;
  return it->second;
}

// Halves the requested gap but never goes below the kind's base: with base 40, g 100 gives 50 and
// g 60 gives 40.
double effective_gap(ElementKind kind, double g) { return std::max(build_constants(kind).gap, g * 0.5); }

void pack_children_into(Cell& cell, ElementKind kind, std::span<const Relationship> relationships, double g, double p,
                        double e, PackMemo* memo) {
  const KindConstants k = build_constants(kind);
  const double header = header_min_width(cell.name, layer_of(kind).text());
  if (cell.children.empty()) {
    cell.w = std::max(2 * p + k.min_width, header);
    // An empty group takes its minimum or header width, and a height of e + 118.
    cell.h = e + kMinGroupHeight;
    return;
  }
  const double gap = effective_gap(kind, g);
  std::vector<shapes::Size> sizes;
  for (const Cell& child : cell.children) sizes.push_back({child.w, child.h});
  shapes::Weights weights = child_weights(cell, relationships);
  std::optional<shapes::EmbedResult> fresh;
  const shapes::EmbedResult& embed =
      memo ? memo->embed(sizes, gap, weights) : fresh.emplace(shapes::pick_best_embed_weighted(sizes, gap, weights));
  for (std::size_t i = 0; i < cell.children.size(); ++i) {
    cell.children[i].x = p + embed.placed[i].x;
    cell.children[i].y = p + kHeaderBand + embed.placed[i].y;
  }
  // The clearance margin is max(gap / 2, 24) / 2: gap 40 gives 20, raised to 24, then halved to
  // 12.
  remove_overlaps(cell.children, std::max(gap * 0.5, kMinOverlapMargin) * 0.5);

  double min_x = cell.children[0].x, min_y = cell.children[0].y;
  for (const Cell& child : cell.children) {
    min_x = std::min(min_x, child.x);
    min_y = std::min(min_y, child.y);
  }
  double shift_x = min_x < p ? p - min_x : 0;
  // Shifts all children together so the leftmost starts at least at p and the topmost at least at
  // p plus the header band.
  double shift_y = min_y < p + kHeaderBand ? p + kHeaderBand - min_y : 0;
  double right = 0, bottom = 0;
  for (Cell& child : cell.children) {
    child.x += shift_x;
    child.y += shift_y;
    right = std::max(right, child.x + child.w);
    bottom = std::max(bottom, child.y + child.h);
  }
  cell.w = std::max({p + right, 2 * p + k.min_width, header});
  // The width covers the rightmost child plus p, and the height the lowest child plus e and p,
  // each with its floor.
  cell.h = std::max(e + p + bottom, kMinGroupHeight);
}

void apply_gap_boosts(std::span<Cell> roots, const GapBoosts& boosts, std::span<const Relationship> relationships,
                      PackMemo* memo) {
  // Each root is repacked on its own, bottom-up through its tree.
  for (Cell& root : roots) repack_tree(root, boosts, relationships, memo);
}

}  // namespace borvane::scene::nested
