/*
 * Turns labelled edges into requests for more room and folds them into the gap boosts of the next
 * layout iteration. sibling_gaps_for_labels maps each labelled edge to the two children of its
 * ends' nearest common ancestor. It then asks for a gap between that pair when they share a row,
 * or for vertical room in the container otherwise. apply_gap_requests keeps the largest request
 * per container and reports whether any effective gap changed.
 */
#include "scene/nested/gap_requests.hpp"

#include <algorithm>
#include <unordered_map>

#include "scene/geom/aabb.hpp"
#include "scene/nested/cell.hpp"
#include "scene/nested/top_level.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::nested {

namespace {

constexpr double kLabelGrow = 8;
constexpr double kNeededWidthPad = 56;
constexpr double kNeededHeightPad = 28;
// Siblings share a row when their tops differ by less than 0.55 of the taller height: heights 100
// and 80 allow a difference under 55.
constexpr double kSideBySideShare = 0.55;
constexpr double kFirstLinePad = 80;
constexpr double kEmptyFirstLine = 80;
constexpr double kMinStackedRoom = 56;
constexpr double kStackedPadCovering = 32;
constexpr double kStackedPadFree = 16;
constexpr double kChangeTolerance = 1;

Aabb box_of(const SceneNode& n) { return Aabb::from_rect(n.x, n.y, n.w, n.h); }

// The estimated width of the label's first line at font 10; an empty label
// counts 80.
double first_line_width(std::string_view label) {
  std::string_view line = label.substr(0, label.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (label.empty()) return kEmptyFirstLine;
  return text_width(line, kEdgeLabelFont);
}

void keep_largest(double& slot, double value) { slot = std::max(slot, value); }

// The packed top level's boost grows like a group's; tells whether its gap
// changed.
bool grow_root_boost(GapBoosts& boosts, double gap) {
  auto it = boosts.find(std::string(kVirtualRoot));
  const double current = it == boosts.end() ? 0.0 : it->second;
  if (!(gap > current + kChangeTolerance)) return false;
  boosts[std::string(kVirtualRoot)] = gap;
  // A boost that grows by more than 1 is stored, but only a different packed_top_level_gap result
  // counts as a change.
  return packed_top_level_gap(gap) != packed_top_level_gap(current);
}

}  // namespace

void GapRequests::request_pair(std::string container, std::string left, std::string right, double gap) {
  auto [it, fresh] = pairs.try_emplace({std::move(container), std::move(left), std::move(right)}, gap);
  if (!fresh) keep_largest(it->second, gap);
}

void GapRequests::request_container(std::string container, double gap) {
  auto [it, fresh] = containers.try_emplace(std::move(container), gap);
  if (!fresh) keep_largest(it->second, gap);
}

// Shares the pairs map with request_pair, but replaces a value only on growth beyond 1: 60 then
// 60.5 keeps 60.
void GapRequests::request_clearance(std::string container, std::string left, std::string right, double gap) {
  auto key = std::make_tuple(std::move(container), std::move(left), std::move(right));
  auto it = pairs.find(key);
  if (it == pairs.end()) {
    pairs.emplace(std::move(key), gap);
  } else if (gap > it->second + kChangeTolerance) {
    it->second = gap;
  }
}

GapRequests sibling_gaps_for_labels(std::span<const SceneEdge> edges, std::span<const SceneNode> nodes,
                                    const ParentMap& parent_of, const DrawnIds* drawn, RootRequests root) {
  GapRequests requests;
  std::unordered_map<std::string_view, const SceneNode*> node_by_id;
  for (const SceneNode& n : nodes) node_by_id.emplace(n.id, &n);
  for (const SceneEdge& edge : edges) {
    if (edge.label.empty()) continue;
    auto lca = lca_id(edge.from, edge.to, parent_of, drawn);
    // Skips edges whose ends share no ancestor, and edges that meet only in the virtual root
    // unless root is Take.
    if (!lca || (*lca == kVirtualRoot && root == RootRequests::Skip)) continue;
    std::string_view a_id = anchor_under_lca(edge.from, *lca, parent_of);
    std::string_view b_id = anchor_under_lca(edge.to, *lca, parent_of);
    if (a_id == b_id) continue;
    auto a_it = node_by_id.find(a_id), b_it = node_by_id.find(b_id);
    if (a_it == node_by_id.end() || b_it == node_by_id.end()) continue;
    const SceneNode& a = *a_it->second;
    const SceneNode& b = *b_it->second;

    Aabb label = text_aabb(edge.label_x, edge.label_y, kEdgeLabelFont, edge.label);
    Aabb grown = label.expanded(kLabelGrow);
    bool hits_other = std::any_of(nodes.begin(), nodes.end(), [&](const SceneNode& n) {
      // Grown by 8, the label hits a box when it strictly overlaps any non-group node other than
      // the edge's own ends.
      return !n.group && n.id != edge.from && n.id != edge.to && strictly_overlaps(grown, box_of(n));
    });
    double need_w = (label.max_x - label.min_x) + kNeededWidthPad;
    double need_h = (label.max_y - label.min_y) + kNeededHeightPad;
    bool side_by_side = std::abs(a.y - b.y) < kSideBySideShare * std::max(a.h, b.h);
    bool covers_anchor = strictly_overlaps(grown, box_of(a)) || strictly_overlaps(grown, box_of(b));
    // Example: a 100 x 20 label whose first line measures 90 gives need_w 156, need_h 48 and wide
    // max(156, 170) = 170.
    double wide = std::max(need_w, first_line_width(edge.label) + kFirstLinePad);

    if (side_by_side) {
      const SceneNode& left = b.x < a.x ? b : a;
      const SceneNode& right = b.x < a.x ? a : b;
      // A label that covers an anchor or another box asks for wide (170 in the example), otherwise
      // need_w (156).
      double gap = covers_anchor || hits_other ? wide : need_w;
      requests.request_pair(std::string(*lca), left.id, right.id, gap);
    } else {
      double pad = covers_anchor || hits_other ? kStackedPadCovering : kStackedPadFree;
      // need_h 48 rises to the floor of 56, plus 16 when free or 32 when covering, giving 72 or
      // 88.
      requests.request_container(std::string(*lca), std::max(need_h, kMinStackedRoom) + pad);
    }
  }
  return requests;
}

bool apply_gap_requests(const GapRequests& requests, GapBoosts& boosts, std::span<const SceneNode> nodes,
                        RootRequests root) {
  std::map<std::string, double> largest;
  for (const auto& [key, gap] : requests.pairs) keep_largest(largest[std::get<0>(key)], gap);
  for (const auto& [container, gap] : requests.containers) keep_largest(largest[container], gap);

  std::unordered_map<std::string_view, ElementKind> kind_of;
  for (const SceneNode& n : nodes) kind_of.emplace(n.id, n.kind);
  bool changed = false;
  for (const auto& [container, gap] : largest) {
    if (container == kVirtualRoot) {
      // The virtual root has no node; its requests count only with Take.
      if (root == RootRequests::Take && grow_root_boost(boosts, gap)) changed = true;
      continue;
    }
    auto kind = kind_of.find(container);
    if (kind == kind_of.end()) continue;  // no such box: nothing to widen
    auto it = boosts.find(container);
    double current = it == boosts.end() ? 0.0 : it->second;
    if (!(gap > current + kChangeTolerance)) continue;
    boosts[container] = gap;
    ElementKind pack = pack_kind(kind->second);
    double base = build_constants(pack).gap;
    // The boost is stored even when the effective gap stays put. With base 40: current 0 and
    // request 70 both give max(40, 35) = 40, so no change; request 100 gives 50, which is a
    // change.
    if (effective_gap(pack, std::max(base, gap)) != effective_gap(pack, std::max(base, current))) changed = true;
  }
  return changed;
}

}  // namespace borvane::scene::nested
