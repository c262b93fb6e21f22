/*
 * Turns the relative cell tree into absolute scene nodes, then shifts the finished scene right and
 * down so that nothing, labels included, lies left of or above a 24 margin, and sets the drawing
 * size from what is drawn. set_drawing_size reads positions as they stand, so a later shift would
 * leave the size stale.
 */
#include "scene/nested/flatten.hpp"

#include <algorithm>

#include "domain/text.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::nested {

namespace {

constexpr double kLeftMargin = 24;
constexpr double kLabelLeftPad = 4;
constexpr double kTopMargin = 24;
constexpr double kLabelTopPad = 11;  // a label's box reaches this far above its baseline
constexpr double kMargin = 48;
constexpr double kMinWidth = 480;
constexpr double kMinHeight = 360;
constexpr double kLabelDepth = 40;  // room below a label's baseline

}  // namespace

// Nodes are added in pre-order, so each parent node precedes its children. Each child's offset is
// its parent's absolute corner, so relative positions add up down the tree.
void flatten_cell(const Cell& cell, std::vector<SceneNode>& nodes, double offset_x, double offset_y) {
  SceneNode node;
  node.id = cell.id;
  node.kind = cell.kind;
  node.layer = layer_of(cell.kind);
  node.name = cell.name;
  node.parent_id = cell.parent_id;
  node.group = cell.group;
  node.depth = cell.depth;
  node.x = offset_x + cell.x;
  node.y = offset_y + cell.y;
  node.w = cell.w;
  node.h = cell.h;
  node.members = cell.members;
  node.stereotype = cell.stereotype;
  node.url = cell.url;
  double x = node.x, y = node.y;
  nodes.push_back(std::move(node));
  for (const Cell& child : cell.children) flatten_cell(child, nodes, x, y);
}

void normalize_horizontally(SceneGraph& graph) {
  // Starting at the margin means only content left of 24 causes a shift, and shifts are never
  // negative. A label's box is taken to start 4 left of label_x; a leftmost node at x = 10 gives a
  // shift of 14.
  double m = kLeftMargin;
  for (const SceneNode& n : graph.nodes) m = std::min(m, n.x);
  for (const SceneEdge& e : graph.edges) {
    for (const Point& p : e.points) m = std::min(m, p.first);
    if (!e.label.empty()) m = std::min(m, e.label_x - kLabelLeftPad);
  }
  for (const ScenePort& p : graph.ports) m = std::min(m, p.x);
  if (!(m < kLeftMargin)) return;
  const double shift = kLeftMargin - m;
  for (SceneNode& n : graph.nodes) n.x += shift;
  for (SceneEdge& e : graph.edges) {
    for (Point& p : e.points) p.first += shift;
    if (!e.label.empty()) e.label_x += shift;
  }
  for (ScenePort& p : graph.ports) p.x += shift;
}

void normalize_vertically(SceneGraph& graph) {
  // The same rule applies upward, with a label's box reaching 11 above its baseline: a label at y
  // = 30 gives m = 19 and a shift of 5.
  double m = kTopMargin;
  for (const SceneNode& n : graph.nodes) m = std::min(m, n.y);
  for (const SceneEdge& e : graph.edges) {
    for (const Point& p : e.points) m = std::min(m, p.second);
    if (!e.label.empty()) m = std::min(m, e.label_y - kLabelTopPad);
  }
  for (const ScenePort& p : graph.ports) m = std::min(m, p.y);
  if (!(m < kTopMargin)) return;
  const double shift = kTopMargin - m;
  for (SceneNode& n : graph.nodes) n.y += shift;
  for (SceneEdge& e : graph.edges) {
    for (Point& p : e.points) p.second += shift;
    if (!e.label.empty()) e.label_y += shift;
  }
  for (ScenePort& p : graph.ports) p.y += shift;
}

void set_drawing_size(SceneGraph& graph) {
  // The floor is 480 by 360, so a drawing is at least 528 by 408 once the 48 margin is added on
  // the right and bottom.
  double right = kMinWidth, bottom = kMinHeight;
  for (const SceneNode& n : graph.nodes) {
    right = std::max(right, n.x + n.w);
    bottom = std::max(bottom, n.y + n.h);
  }
  for (const SceneEdge& e : graph.edges) {
    for (const Point& p : e.points) {
      right = std::max(right, p.first);
      bottom = std::max(bottom, p.second);
    }
    if (e.label.empty()) continue;
    bottom = std::max(bottom, e.label_y + kLabelDepth);
    // A label reaches as far right as its text box.
    right = std::max(right, text_aabb(e.label_x, e.label_y, kEdgeLabelFont, e.label).max_x);
  }
  graph.width = kMargin + right;
  graph.height = kMargin + bottom;
}

}  // namespace borvane::scene::nested
