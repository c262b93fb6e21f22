#include "viewer/semantic_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/label_clearance.hpp"
#include "viewer/text_fit.hpp"

namespace borvane::viewer {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A group opens once this share of its children can show their names.
constexpr double kOpenShare = 0.75;
// From actual size on, every group is open, however small its children.
constexpr double kAlwaysOpen = 1.0;
constexpr double kLargestFont = 400;
// Kept free between a frame's title and its highest child.
constexpr double kTitleGap = 4;

double card_name_font(const scene::SceneNode& n) {
  const std::string_view name = n.name.empty() ? std::string_view(n.id) : std::string_view(n.name);
  return largest_font(name, n.w - 2 * kCardPadX, n.h - 2 * kCardPadY, kNameLines, kLargestFont, kNameFont);
}

double title_font(const scene::SceneNode& n, double room) {
  return largest_font(frame_title(n), n.w - 2 * kTitleIndent, room, 1, kLargestFont, kNameFont);
}

// The height at the top of a frame that its children leave free, for its
// title: down to its highest child, at least the header band and at most
// four times that.
double title_room(const scene::SceneGraph& graph, const SceneTree& tree, std::size_t node) {
  const scene::SceneNode& frame = graph.nodes[node];
  double top = frame.y + frame.h;
  for (std::uint32_t c : tree.children(node)) top = std::min(top, graph.nodes[c].y);
  return std::clamp(top - frame.y - kTitleGap, kFrameHeader, 4 * kFrameHeader);
}

// The scale from which a text of the largest font `font` reads.
double readable_from(double font) { return font > 0 ? kMinTextPixels / font : kNever; }

double share_quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto k = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(k, 1) - 1];
}

double open_from(const SceneTree& tree, const ZoomLevels& z, std::size_t node) {
  const auto& children = tree.children(node);
  if (children.empty()) return 0;
  std::vector<double> from;
  from.reserve(children.size());
  for (std::uint32_t c : children) from.push_back(readable_from(z.name_font[c]));
  const double wanted = std::max(share_quantile(std::move(from), kOpenShare), readable_from(z.title_font[node]));
  return std::min(wanted, kAlwaysOpen);
}

// The common ancestors of both ends (either end included) of an edge, as the
// largest scale from which one of them is still closed.
double edge_from(const SceneTree& tree, const ZoomLevels& z, std::size_t edge) {
  const std::int32_t a = tree.from(edge);
  const std::int32_t b = tree.to(edge);
  if (a == kNone || b == kNone) return 0;
  double from = 0;
  for (std::int32_t at = a; at != kNone; at = tree.parent(at)) {
    if (tree.holds(at, b)) from = std::max(from, z.open_from[at]);
  }
  return from;
}

}  // namespace

std::string frame_title(const scene::SceneNode& node) {
  return "[" + std::string(node.layer.text()) + "] " + (node.name.empty() ? node.id : node.name);
}

ZoomLevels zoom_levels(const scene::SceneGraph& graph, const SceneTree& tree) {
  const std::size_t count = graph.nodes.size();
  ZoomLevels z;
  z.name_font.resize(count);
  z.title_font.assign(count, 0);
  z.title_room.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    z.name_font[i] = card_name_font(graph.nodes[i]);
    if (!graph.nodes[i].group) continue;
    z.title_room[i] = title_room(graph, tree, i);
    z.title_font[i] = title_font(graph.nodes[i], z.title_room[i]);
  }
  z.open_from.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (graph.nodes[i].group) z.open_from[i] = open_from(tree, z, i);
  }
  // Parents precede their children in a scene, but a tolerant reader cannot
  // count on it: each node walks up its own (cycle-free) chain.
  z.shown_from.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::int32_t at = tree.parent(i); at != kNone; at = tree.parent(at)) {
      z.shown_from[i] = std::max(z.shown_from[i], z.open_from[at]);
    }
  }
  z.edge_from.resize(graph.edges.size());
  for (std::size_t e = 0; e < graph.edges.size(); ++e) z.edge_from[e] = edge_from(tree, z, e);
  return z;
}

double ZoomView::font_for(double nominal, double largest) const {
  const double font = std::min(std::max(nominal, kPreferredTextPixels / scale_), largest);
  return readable(font) ? font : 0;
}

std::int32_t ZoomView::drawn_as(const SceneTree& tree, std::int32_t node) const {
  std::int32_t drawn = node;
  for (std::int32_t at = tree.parent(node); at != kNone; at = tree.parent(at)) {
    if (!open(at)) drawn = at;
  }
  return drawn;
}

}  // namespace borvane::viewer
