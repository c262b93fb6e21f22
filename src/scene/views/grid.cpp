/*
 * Lays out a layer view as a plain grid of equal cards, three per row, in the order the elements
 * are chosen. grid_elements picks what a layer shows, using FocusFilter outside the context and
 * landscape layers. grid_node places each card by its index, and grid_edges keeps relationships
 * whose ends are both shown. build_layer_grid sizes the canvas to the grid, never below 400 by
 * 300.
 */
#include "scene/views/grid.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "scene/lib.hpp"

namespace borvane::scene {

using domain::Element;
using domain::ElementKind;
using domain::Relationship;

namespace {

constexpr double kGridMargin = 40;
constexpr double kCardWidth = 200;
constexpr double kCardHeight = 88;
constexpr double kColumnGap = 40;
constexpr double kRowGap = 36;
constexpr std::size_t kColumns = 3;
constexpr std::size_t kEdgeLabelLimit = 28;
constexpr double kMinWidth = 400;
constexpr double kMinHeight = 300;

// A set of element kinds, one bit per kind value.
using KindSet = unsigned;
// Each kind value becomes one bit of an unsigned, so kind values must stay below its bit width for
// the set to hold them.
constexpr KindSet kind_bit(ElementKind::Value kind) { return 1u << kind; }
constexpr KindSet kPersonsAndSystems = kind_bit(ElementKind::Person) | kind_bit(ElementKind::SoftwareSystem);
constexpr KindSet kContextKinds = kPersonsAndSystems | kind_bit(ElementKind::External);

// Any other layer name shows persons and systems.
KindSet visible_kinds(std::string_view layer) {
  if (layer == "container") return kind_bit(ElementKind::Container);
  if (layer == "component") return kind_bit(ElementKind::Component);
  return kPersonsAndSystems;
}

bool in(KindSet set, ElementKind kind) { return (set & kind_bit(kind)) != 0; }

// Decides which elements of a focused layer view lie under the focus: the
// focus is the element itself, its parent, or an ancestor reached through
// parent links. Results are remembered per element, so every parent chain
// is walked once; a chain that runs into itself ends without a match.
class FocusFilter {
 public:
  // The marks and the id index are built only when a focus is set; without one, keeps never reads
  // them.
  FocusFilter(std::span<const Element> elements, const std::optional<std::string>& focus)
      : elements_(elements), focus_(focus), marks_(focus ? elements.size() : 0, Mark::Unknown) {
    if (!focus) return;
    index_of_id_.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) index_of_id_.emplace(elements[i].id, i);
  }

  bool keeps(std::size_t index) {
    if (!focus_) return true;
    ElementKind kind = elements_[index].kind;
    // Only containers, components and code are tested against the focus; every other kind passes.
    if (kind != ElementKind::Container && kind != ElementKind::Component && kind != ElementKind::Code) return true;
    return under_focus(index);
  }

 private:
  enum class Mark : std::uint8_t { Unknown, Walking, Under, NotUnder };

  bool matches_directly(const Element& e) const {
    return e.id == *focus_ || (e.parent_id && *e.parent_id == *focus_);
  }

  // The index of the element the parent link of `e` names, if any.
  std::optional<std::size_t> parent_index(const Element& e) const {
    if (!e.parent_id) return std::nullopt;
    auto it = index_of_id_.find(*e.parent_id);
    if (it == index_of_id_.end()) return std::nullopt;
    return it->second;
  }

  // Walks up parent links from start until it meets an element already decided, one that directly
  // matches the focus, a missing parent, or an element already on this walk. Take component C
  // under container B whose parent is the focus A: C and B are marked Walking, B's parent_id
  // equals A, so the result is Under and both get Under.
  bool under_focus(std::size_t start) {
    path_.clear();
    Mark result = Mark::NotUnder;
    std::optional<std::size_t> current = start;
    while (current) {
      Mark mark = marks_[*current];
      if (mark == Mark::Under || mark == Mark::NotUnder) {
        result = mark;
        break;
      }
      // Reaching an element marked Walking means the chain loops, so the result stays NotUnder for
      // the whole path.
      if (mark == Mark::Walking) break;  // the chain closed on itself
      marks_[*current] = Mark::Walking;
      path_.push_back(*current);
      const Element& e = elements_[*current];
      if (matches_directly(e)) {
        result = Mark::Under;
        break;
      }
      current = parent_index(e);
    }
    // Storing the result on every visited element lets later walks stop at the first of them, so
    // each chain is walked once overall.
    for (std::size_t i : path_) marks_[i] = result;
    return result == Mark::Under;
  }

  std::span<const Element> elements_;
  // Held by reference, so the optional passed in must outlive the filter.
  const std::optional<std::string>& focus_;
  std::vector<Mark> marks_;
  std::vector<std::size_t> path_;
  // emplace keeps the first index when ids repeat.
  std::unordered_map<std::string_view, std::size_t> index_of_id_;
};

std::vector<const Element*> grid_elements(std::span<const Element> elements, std::string_view layer,
                                          const std::optional<std::string>& focus) {
  std::vector<const Element*> chosen;
  // These layers ignore the focus entirely.
  if (layer == "context" || layer == "landscape") {
    // The context views show every person, system and external element.
    for (const Element& e : elements)
      if (in(kContextKinds, e.kind)) chosen.push_back(&e);
    return chosen;
  }
  KindSet kinds = visible_kinds(layer);
  FocusFilter filter(elements, focus);
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (in(kinds, elements[i].kind) && filter.keeps(i)) chosen.push_back(&elements[i]);
  return chosen;
}

SceneNode grid_node(const Element& e, std::size_t index) {
  SceneNode node;
  node.id = e.id;
  node.kind = e.kind;
  node.layer = layer_of(e.kind);
  node.name = e.name;
  node.parent_id = e.parent_id;
  // Cards fill rows left to right: index 4 sits in column 1, row 1, at x 40 + 240 = 280 and y 40 +
  // 124 = 164.
  node.x = kGridMargin + static_cast<double>(index % kColumns) * (kCardWidth + kColumnGap);
  node.y = kGridMargin + static_cast<double>(index / kColumns) * (kCardHeight + kRowGap);
  node.w = kCardWidth;
  node.h = kCardHeight;
  node.url = e.url;
  return node;
}

std::vector<SceneEdge> grid_edges(std::span<const Relationship> relationships, const std::vector<SceneNode>& nodes) {
  std::unordered_set<std::string_view> shown;
  shown.reserve(nodes.size());
  for (const SceneNode& n : nodes) shown.insert(n.id);
  std::vector<SceneEdge> edges;
  for (const Relationship& r : relationships) {
    if (!shown.contains(r.from_id) || !shown.contains(r.to_id)) continue;
    SceneEdge edge;
    edge.id = r.id;
    edge.from = r.from_id;
    edge.to = r.to_id;
    // A missing description reads uses; labels over 28 characters keep 25 plus an ellipsis.
    edge.label = truncate_label(r.description ? std::string_view(*r.description) : "uses", kEdgeLabelLimit);
    edges.push_back(std::move(edge));
  }
  return edges;
}

}  // namespace

SceneGraph build_layer_grid(std::span<const Element> elements, std::span<const Relationship> relationships,
                            std::string_view layer, const std::optional<std::string>& focus) {
  std::vector<const Element*> chosen = grid_elements(elements, layer, focus);
  SceneGraph graph;
  graph.mode = ViewMode::Layer;
  graph.focus = focus;
  graph.nodes.reserve(chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) graph.nodes.push_back(grid_node(*chosen[i], i));
  graph.edges = grid_edges(relationships, graph.nodes);

  std::size_t n = graph.nodes.size();
  // An empty grid still counts one column and one row, so zero nodes give 280 by 168, lifted to
  // the 400 by 300 minimum. Five nodes give 3 columns and 2 rows, width 760 and height 292, lifted
  // to 300.
  auto columns = static_cast<double>(std::min(std::max<std::size_t>(n, 1), kColumns));
  auto rows = static_cast<double>(std::max<std::size_t>((n + kColumns - 1) / kColumns, 1));
  graph.width = std::max(kMinWidth, 2 * kGridMargin + kCardWidth * columns + kColumnGap * (columns - 1));
  graph.height = std::max(kMinHeight, 2 * kGridMargin + kCardHeight * rows + kRowGap * (rows - 1));
  return graph;
}

}  // namespace borvane::scene
