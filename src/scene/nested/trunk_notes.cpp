/*
 * Picks out trunk edges, places their labels as notes above the middle of each route's longest
 * stretch, and pushes overlapping notes downward until none touch or the pass limit is reached.
 * Each public call indexes the nodes by id once and judges trunks from the parent map.
 * TrunkLabels::take_off stores edge indexes that put_back later writes through, so put_back must
 * follow take_off on the same edge span, in the same order. ports_from_edge_ends derives one port
 * per node and half-unit position from route ends.
 */
#include "scene/nested/trunk_notes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "domain/text.hpp"

namespace borvane::scene::nested {

namespace {

// How far above the midpoint of its stretch a note's baseline is lifted.
constexpr double kNoteRise = 14;
// Caps the spread passes so a long chain of pushes still ends.
constexpr std::size_t kMaxSpreadPasses = 64;
constexpr double kNoteCharWidth = 5.6;
constexpr double kNotePadding = 12;
constexpr double kNoteLineHeight = 12;
constexpr double kNoteGap = 22;
constexpr double kNoteMargin = 4;

using NodeIndex = std::unordered_map<std::string_view, const SceneNode*>;

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  // i only advances through domain::next_char, so the count is of its steps, not of bytes.
  for (std::size_t i = 0; i < text.size(); ++count) domain::next_char(text, i);
  return count;
}

NodeIndex index_nodes(std::span<const SceneNode> nodes) {
  NodeIndex index;
  // emplace keeps the first node for a duplicate id.
  for (const SceneNode& n : nodes) index.emplace(n.id, &n);
  return index;
}

// A container is always a shell; a component or software system only when drawn as a group.
bool is_shell(const SceneNode& n) {
  return n.kind == ElementKind::Container ||
         ((n.kind == ElementKind::Component || n.kind == ElementKind::SoftwareSystem) && n.group);
}

std::optional<std::string_view> enclosing_container(std::string_view id, const NodeIndex& nodes,
                                                    const ParentMap& parent_of) {
  std::optional<std::string_view> found;
  // Keeps the nearest container or software system met on the way up; the callback returns true
  // once one is found.
  walk_up(id, parent_of, [&](std::string_view current) {
    auto it = nodes.find(current);
    if (it != nodes.end() &&
        (it->second->kind == ElementKind::Container || it->second->kind == ElementKind::SoftwareSystem))
      found = current;
    return found.has_value();
  });
  return found;
}

bool is_trunk(std::string_view from, std::string_view to, const NodeIndex& nodes, const ParentMap& parent_of) {
  const std::string_view* pa = parent_in(parent_of, from);
  const std::string_view* pb = parent_in(parent_of, to);
  // Siblings are a trunk only when both are indexed shells; they never fall through to the
  // container test.
  if (pa && pb && *pa == *pb) {
    auto a = nodes.find(from), b = nodes.find(to);
    return a != nodes.end() && b != nodes.end() && is_shell(*a->second) && is_shell(*b->second);
  }
  auto ca = enclosing_container(from, nodes, parent_of);
  auto cb = enclosing_container(to, nodes, parent_of);
  // Otherwise the edge is a trunk unless both ends have the same enclosing container; an end with
  // none makes it a trunk.
  return !(ca && cb && *ca == *cb);
}

// The box of a note placed at (label_x, label_y).
struct NoteBox {
  double left, top, right, bottom;
  std::size_t lines;
};

// A note's text measured once: its line count and the character count of
// its longest line.
struct NoteText {
  std::size_t lines;
  std::size_t longest;
};

NoteText measure_note(std::string_view text) {
  std::size_t lines = 0, longest = 0;
  while (true) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    longest = std::max(longest, count_chars(line));
    ++lines;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Text without a newline counts as one line; empty text gives one line of zero characters.
  return {std::max<std::size_t>(lines, 1), longest};
}

NoteBox box_at(const NoteText& text, double label_x, double label_y) {
  // Example: a longest line of 10 characters over 2 lines at (100, 50) gives width 56 + 12 = 68,
  // so left 96, right 168, top 39, bottom 39 + 24 + 4 = 67.
  double w = kNoteCharWidth * static_cast<double>(text.longest) + kNotePadding;
  double top = label_y - 11;
  return {label_x - 4, top, label_x + w, top + kNoteLineHeight * static_cast<double>(text.lines) + 4, text.lines};
}

// A trunk label with its text measured once.
struct Note {
  SceneEdge* edge;
  NoteText text;
};

Note measured(SceneEdge& e) { return {&e, measure_note(e.label)}; }

NoteBox note_box(const Note& n) { return box_at(n.text, n.edge->label_x, n.edge->label_y); }

bool conflict(const NoteBox& a, const NoteBox& b) {
  // Boxes conflict when their horizontal gap is under 4 and their vertical gap under 8, the margin
  // being added on both vertical sides.
  return a.left - kNoteMargin < b.right && a.right > b.left - kNoteMargin && a.top - kNoteMargin < b.bottom + kNoteMargin &&
         b.top - kNoteMargin < a.bottom + kNoteMargin;
}

void sort_notes(std::vector<Note>& notes) {
  std::sort(notes.begin(), notes.end(), [](const Note& na, const Note& nb) {
    const SceneEdge* a = na.edge;
    const SceneEdge* b = nb.edge;
    // Ties in height are broken by edge id so the order, and thus which note is pushed, does not
    // depend on input order.
    if (a->label_y != b->label_y) return a->label_y < b->label_y;
    return a->id < b->id;
  });
}

// Pushes the lower of every pair of overlapping notes below the upper one;
// tells whether any note moved.
//
// Notes only ever move down, and the list is sorted by height when a pass
// starts, so once a later note started a pass too far below note a to
// touch it, no note after it can touch a either: none of them lies above a,
// so a cannot move down towards them. The rest of a's pairs are skipped.
bool spread_pass(std::vector<Note>& notes) {
  bool moved = false;
  // Heights at the start of the pass, which the break below relies on even after notes move within
  // the pass.
  std::vector<double> start_y(notes.size());
  for (std::size_t k = 0; k < notes.size(); ++k) start_y[k] = notes[k].edge->label_y;
  for (std::size_t i = 0; i < notes.size(); ++i)
    for (std::size_t j = i + 1; j < notes.size(); ++j) {
      SceneEdge* a = notes[i].edge;
      SceneEdge* b = notes[j].edge;
      NoteBox box_a = note_box(notes[i]);
      if (start_y[j] - 11 - kNoteMargin >= box_a.bottom + kNoteMargin) break;
      NoteBox box_b = note_box(notes[j]);
      if (!conflict(box_a, box_b)) continue;
      bool b_lower = b->label_y >= a->label_y;
      SceneEdge* lower = b_lower ? b : a;
      const NoteBox& upper_box = b_lower ? box_a : box_b;
      double upper_y = b_lower ? a->label_y : b->label_y;
      // The lower note goes one gap below the upper note's last line: an upper note at 100 with 2
      // lines wants 100 + 24 + 22 = 146.
      double wanted = upper_y + kNoteLineHeight * static_cast<double>(upper_box.lines) + kNoteGap;
      // Notes never move up, and a push of half a unit or less is not counted, so tiny corrections
      // cannot keep the passes going.
      if (wanted > lower->label_y + 0.5) {
        lower->label_y = wanted;
        moved = true;
      }
    }
  return moved;
}

// Rounds to the nearest half unit as an integer key: 3.2 becomes llround(6.4) = 6.
std::int64_t half_units(double v) { return static_cast<std::int64_t>(std::llround(2 * v)); }

}  // namespace

std::vector<bool> magistral_edges(std::span<const SceneEdge> edges, std::span<const SceneNode> nodes,
                                  const ParentMap& parent_of) {
  const NodeIndex index = index_nodes(nodes);
  std::vector<bool> out(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) out[i] = is_trunk(edges[i].from, edges[i].to, index, parent_of);
  return out;
}

Aabb note_box(std::string_view label, double label_x, double label_y) {
  const NoteBox box = box_at(measure_note(label), label_x, label_y);
  return {box.left, box.top, box.right, box.bottom};
}

bool is_magistral_edge(std::string_view from, std::string_view to, std::span<const SceneNode> nodes,
                       const ParentMap& parent_of) {
  return is_trunk(from, to, index_nodes(nodes), parent_of);
}

void place_magistral_onramp_notes(std::span<SceneEdge> edges, std::span<const SceneNode> nodes,
                                  const ParentMap& parent_of) {
  NodeIndex index = index_nodes(nodes);
  std::vector<Note> notes;
  for (SceneEdge& e : edges) {
    // Unrouted, blank-labelled and non-trunk edges keep their label positions.
    if (e.points.size() < 2 || domain::is_blank(e.label) || !is_trunk(e.from, e.to, index, parent_of)) continue;
    std::size_t longest = 0;
    double best = -1;
    // Segments are measured by Manhattan length; the strict comparison keeps the first of equally
    // long stretches.
    for (std::size_t i = 0; i + 1 < e.points.size(); ++i) {
      double length = std::abs(e.points[i + 1].first - e.points[i].first) +
                      std::abs(e.points[i + 1].second - e.points[i].second);
      if (length > best) {
        best = length;
        longest = i;
      }
    }
    e.label_x = (e.points[longest].first + e.points[longest + 1].first) / 2;
    e.label_y = (e.points[longest].second + e.points[longest + 1].second) / 2 - kNoteRise;
    notes.push_back(measured(e));
  }
  // spread_pass needs notes sorted by height at the start of every pass, so they are sorted before
  // the first and again after each pass that moved.
  sort_notes(notes);
  for (std::size_t pass = 0; pass < kMaxSpreadPasses; ++pass) {
    if (!spread_pass(notes)) break;
    sort_notes(notes);
  }
}

std::vector<ScenePort> ports_from_edge_ends(std::span<const SceneEdge> edges) {
  std::vector<ScenePort> ports;
  std::set<std::tuple<std::string_view, std::int64_t, std::int64_t>> seen;
  std::set<std::string> ids;
  auto add = [&](std::string_view node, const std::string& port_id, Point at) {
    // A later end at the same node and half-unit position is dropped, even when it names a
    // different port id.
    if (!seen.emplace(node, half_units(at.first), half_units(at.second)).second) return;
    // ports.size() is the index the new port will take, so generated ids differ between ports.
    std::string id = port_id.empty() ? std::string(node) + ":tip:" + std::to_string(ports.size()) : port_id;
    while (ids.contains(id)) id += ":tip:" + std::to_string(ports.size());
    ids.insert(id);
    ports.push_back({std::move(id), std::string(node), at.first, at.second});
  };
  for (const SceneEdge& e : edges) {
    if (e.points.size() < 2) continue;
    add(e.from, e.from_port, e.points.front());
    add(e.to, e.to_port, e.points.back());
  }
  return ports;
}

void TrunkLabels::take_off(std::span<SceneEdge> edges, std::span<const SceneNode> nodes, const ParentMap& parent_of) {
  // Labels held from an earlier call are dropped, not restored.
  held_.clear();
  NodeIndex index = index_nodes(nodes);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!is_trunk(edges[i].from, edges[i].to, index, parent_of)) continue;
    held_.emplace_back(i, std::move(edges[i].label));
    // The moved-from string is cleared so the edge is left with an empty label.
    edges[i].label.clear();
  }
}

void TrunkLabels::put_back(std::span<SceneEdge> edges) {
  // Restores by stored index, so the span must have the edges in the order take_off saw.
  for (auto& [i, label] : held_) edges[i].label = std::move(label);
  held_.clear();
}

}  // namespace borvane::scene::nested
