// The connections of a frame: each route on a paper-coloured casing, so
// that where routes cross or leave a bundle each one stays distinct, in the
// route's own colour, with its end marks by relation kind; label chips and
// trunk notes; port diamonds; and the hovered and selected ones on top.
//
// End marks: "extends" a hollow triangle at the target; "implements" the
// same on a dashed line; "composition" a filled and "aggregation" a hollow
// diamond at the source, with an open arrow at the target; anything else a
// filled arrowhead at the target.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "scene/text/text_metrics.hpp"
#include "viewer/draw_style.hpp"
#include "viewer/frame_builder.hpp"
#include "viewer/label_clearance.hpp"
#include "viewer/picking.hpp"
#include "viewer/text_fit.hpp"

namespace borvane::viewer {

namespace {

using scene::EdgeKind;

constexpr std::uint16_t kLabelWeight = 500;
constexpr double kLabelLineStep = 12;
// Marks and casings are left out below these zooms, where they would be specks.
constexpr double kMarkScale = 0.3;
constexpr double kCasingScale = 0.45;
// Ports (diamonds 9 across) are left out below this zoom.
constexpr double kPortScale = 0.4;
constexpr double kArrow = 10;

// The route's end at the target (or the source), pointing outwards.
struct Tip {
  double x, y, dx, dy;
};

Tip tip_of(const std::vector<Point>& route, bool at_target) {
  const std::size_t n = route.size();
  const Point from = at_target ? route[n - 2] : route[1];
  const Point to = at_target ? route[n - 1] : route[0];
  const double length = std::hypot(to.first - from.first, to.second - from.second);
  const double k = length > 0 ? 1 / length : 0;
  return {to.first, to.second, (to.first - from.first) * k, (to.second - from.second) * k};
}

std::vector<Point> triangle(const Tip& t, double length, double half) {
  const double bx = t.x - t.dx * length;
  const double by = t.y - t.dy * length;
  return {{t.x, t.y}, {bx - t.dy * half, by + t.dx * half}, {bx + t.dy * half, by - t.dx * half}};
}

std::vector<Point> diamond(const Tip& t, double length, double half) {
  const double mx = t.x - t.dx * (length / 2);
  const double my = t.y - t.dy * (length / 2);
  return {{t.x, t.y},
          {mx - t.dy * half, my + t.dx * half},
          {t.x - t.dx * length, t.y - t.dy * length},
          {mx + t.dy * half, my - t.dx * half}};
}

std::vector<Point> open_arrow(const Tip& t, double length, double half) {
  const std::vector<Point> corners = triangle(t, length, half);
  return {corners[1], corners[0], corners[2]};
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// All casings first, then the routes and their marks colour by colour, so
// that the canvas strokes each colour in one path; the colours, not the
// order, tell routes apart.
void FrameBuilder::routes(const std::vector<std::uint32_t>& edges) {
  const double s = zoom_.scale();
  const double width = style::kRouteLine * std::clamp(s, 0.5, 1.0);
  std::vector<std::uint32_t> drawn;
  for (std::uint32_t e : edges) {
    if (scene_.edges()[e].route.size() >= 2) drawn.push_back(e);
  }
  if (s >= kCasingScale) {
    for (std::uint32_t e : drawn) {
      out_.path(Role::Casing, static_cast<std::int32_t>(e), scene_.edges()[e].route, false,
                {kNoPaint, style::kPaper, width + style::kCasingExtra}, 0.9 * edge_opacity(e));
    }
  }
  const auto key = [&](std::uint32_t e) {
    return std::tuple(edge_opacity(e), scene_.route_colours()[e], graph_.edges[e].edge_kind == EdgeKind::Implements);
  };
  std::stable_sort(drawn.begin(), drawn.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  for (std::uint32_t e : drawn) route(e, route_colour(e), width, 0.9 * edge_opacity(e), false);
  if (s < kMarkScale) return;
  for (std::uint32_t e : drawn) marks(e, route_colour(e), width, edge_opacity(e));
}

void FrameBuilder::route(std::uint32_t e, Colour colour, double width_px, double opacity, bool casing) {
  const auto& points = scene_.edges()[e].route;
  const bool dashed = graph_.edges[e].edge_kind == EdgeKind::Implements;
  const auto owner = static_cast<std::int32_t>(e);
  if (casing) {
    out_.path(Role::Casing, owner, points, false, {kNoPaint, style::kPaper, width_px + style::kCasingExtra}, opacity);
  }
  out_.path(Role::Route, owner, points, false, {kNoPaint, colour, width_px, dashed}, opacity);
}

void FrameBuilder::marks(std::uint32_t e, Colour colour, double width_px, double opacity) {
  const auto& points = scene_.edges()[e].route;
  const double size = std::max(kArrow, 6 / zoom_.scale());
  const Tip target = tip_of(points, true);
  const auto owner = static_cast<std::int32_t>(e);
  switch (graph_.edges[e].edge_kind) {
    case EdgeKind::Extends:
    case EdgeKind::Implements:
      out_.path(Role::Mark, owner, triangle(target, size * 1.2, size * 0.6), true, {style::kPaper, colour, width_px},
                opacity);
      return;
    case EdgeKind::Composition:
    case EdgeKind::Aggregation: {
      const Colour fill = graph_.edges[e].edge_kind == EdgeKind::Composition ? colour : style::kPaper;
      out_.path(Role::Mark, owner, diamond(tip_of(points, false), size * 1.6, size * 0.5), true,
                {fill, colour, width_px}, opacity);
      out_.path(Role::Mark, owner, open_arrow(target, size, size * 0.5), false, {kNoPaint, colour, width_px}, opacity);
      return;
    }
    case EdgeKind::None:
    case EdgeKind::Assoc:
      break;
  }
  out_.path(Role::Mark, owner, triangle(target, size, size * 0.45), true, {colour}, opacity);
}

bool FrameBuilder::covered_by_summary(const Aabb& box) const {
  return std::any_of(summaries_.begin(), summaries_.end(),
                     [&](const Aabb& s) { return scene::strictly_overlaps(s, box); });
}

void FrameBuilder::labels(const std::vector<std::uint32_t>& edges) {
  if (!zoom_.readable(kLabelFont)) return;
  const std::size_t mark = out_.items.size();
  for (std::uint32_t e : edges) {
    if (!label_drawn(scene_, zoom_, e) || covered_by_summary(scene_.edges()[e].label->box)) continue;
    // The labels of the hovered and selected routes are drawn on top, once.
    const bool raised = static_cast<std::int32_t>(e) == focus_.hover_edge || (focus_.selecting() && related_edge_[e]);
    if (raised) continue;
    label(e, edge_opacity(e), false);
    labels_.push_back(scene_.edges()[e].label->box);
  }
  // Drawn labels cover no other label: their texts can follow them all.
  out_.texts_last(mark);
}

// A label as the layout placed it: a chip (or a trunk note) with its lines
// from the anchor.
void FrameBuilder::label(std::uint32_t e, double opacity, bool raised) {
  const DrawnEdge& drawn = scene_.edges()[e];
  const EdgeLabel& at = *drawn.label;
  const auto owner = static_cast<std::int32_t>(e);
  const Colour colour = route_colour(e);
  const double line_px = raised ? style::kFocusLine / 2 : style::kLabelLine;
  if (drawn.note) {
    out_.rect(Role::Note, owner, at.box, 0, {style::kNoteFill, raised ? colour : style::kNoteLine, line_px}, opacity);
  } else {
    out_.rect(Role::Label, owner, at.box, style::kLabelRadius, {style::kLabelFill, colour, line_px}, opacity);
  }
  const Colour ink = drawn.note ? style::kNoteInk : colour;
  double y = at.y;
  for (std::string_view line : lines_of(graph_.edges[e].label)) {
    out_.label_text(Role::LabelText, owner, line, at.x, y, kLabelFont, kLabelWeight, Align::Start,
                    at.box.max_x - at.x - 4, ink, opacity);
    y += kLabelLineStep;
  }
}

// The label of a hovered or selected route: where it is drawn anyway,
// raised over everything; else as a chip at a readable size on the first
// spot along its route that covers no drawn box, port or label. The label
// of a hovered or selected route shows even when no spot is free; those of
// a selected box's routes are left to the selection panel then.
void FrameBuilder::readable_label(std::uint32_t e, bool must_show) {
  const DrawnEdge& drawn = scene_.edges()[e];
  if (!drawn.label) return;
  if (label_drawn(scene_, zoom_, e) && !covered_by_summary(drawn.label->box)) {
    label(e, 1, true);
    labels_.push_back(drawn.label->box);
    return;
  }
  const std::string& text = graph_.edges[e].label;
  const double font = std::max(kLabelFont, kMinTextPixels / zoom_.scale());
  const std::vector<std::string_view> lines = lines_of(text);
  const double width = scene::text_width(text, font);
  const double height = kLineHeight * font * static_cast<double>(lines.size());
  const double pad = 0.5 * font;
  const auto chip_at = [&](const Point& c) {
    return Aabb{c.first - width / 2 - pad, c.second - height / 2 - pad / 2, c.first + width / 2 + pad,
                c.second + height / 2 + pad / 2};
  };
  const std::vector<Point> spots = overlay_spots(e);
  const auto free = std::find_if(spots.begin(), spots.end(), [&](const Point& c) { return free_for_overlay(chip_at(c)); });
  if (free == spots.end() && !must_show) return;
  const Point centre = free == spots.end() ? spots.front() : *free;
  const Aabb box = chip_at(centre);
  const auto owner = static_cast<std::int32_t>(e);
  const Colour colour = route_colour(e);
  out_.rect(Role::Label, owner, box, style::kLabelRadius * font / kLabelFont, {style::kPaper, colour, style::kFocusLine / 2},
            1);
  labels_.push_back(box);
  double y = centre.second - height / 2 + kBaseline * font;
  for (std::string_view line : lines) {
    out_.label_text(Role::LabelText, owner, line, centre.first - width / 2, y, font, kLabelWeight, Align::Start, width,
                    colour, 1);
    y += kLineHeight * font;
  }
}

// Where a readable label may sit: centred where the layout placed it, then
// along the route's segments, longest first, at their middle and quarters.
std::vector<Point> FrameBuilder::overlay_spots(std::uint32_t e) const {
  const DrawnEdge& drawn = scene_.edges()[e];
  const Aabb& at = drawn.label->box;
  std::vector<Point> spots{{(at.min_x + at.max_x) / 2, (at.min_y + at.max_y) / 2}};
  std::vector<std::size_t> segments(drawn.route.size() - 1);
  for (std::size_t i = 0; i < segments.size(); ++i) segments[i] = i;
  const auto length = [&](std::size_t i) {
    return std::abs(drawn.route[i + 1].first - drawn.route[i].first) +
           std::abs(drawn.route[i + 1].second - drawn.route[i].second);
  };
  std::stable_sort(segments.begin(), segments.end(), [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
  for (std::size_t i : segments) {
    const auto [x1, y1] = drawn.route[i];
    const auto [x2, y2] = drawn.route[i + 1];
    for (double f : {0.5, 0.25, 0.75}) spots.emplace_back(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
  }
  return spots;
}

// Whether a chip there covers no box, port or label this frame draws.
bool FrameBuilder::free_for_overlay(const Aabb& box) const {
  const auto overlaps = [&](const Aabb& other) { return scene::strictly_overlaps(box, other); };
  if (std::any_of(labels_.begin(), labels_.end(), overlaps)) return false;
  const SceneIndex& index = scene_.index();
  for (std::uint32_t p : index.cull(box)) {
    if (p < index.first_edge()) {
      if (!zoom_.shown(p)) continue;
      const scene::SceneNode& n = graph_.nodes[p];
      if (!n.group || !zoom_.open(p)) {
        if (overlaps(box_of(n))) return false;
        continue;
      }
      const auto bands = drawn_obstacles_of(n);
      if (std::any_of(bands.begin(), bands.end(), overlaps)) return false;
    } else if (p >= index.first_port() && zoom_.scale() >= kPortScale) {
      const scene::ScenePort& port = graph_.ports[p - index.first_port()];
      const std::int32_t node = scene_.tree().node(port.node_id);
      if (node != kNone && zoom_.shown(node) && overlaps(port_diamond_box(port))) return false;
    }
  }
  return true;
}

void FrameBuilder::ports(const std::vector<std::uint32_t>& ports) {
  if (zoom_.scale() < kPortScale) return;
  for (std::uint32_t i : ports) {
    const scene::ScenePort& p = graph_.ports[i];
    const std::int32_t node = scene_.tree().node(p.node_id);
    if (node == kNone || !zoom_.shown(node)) continue;
    const Tip right{p.x + kPortHalf, p.y, 1, 0};
    out_.path(Role::Port, static_cast<std::int32_t>(i), diamond(right, 2 * kPortHalf, kPortHalf), true,
              {style::kPaper, style::kPortLine, style::kRouteLine}, node_opacity(static_cast<std::uint32_t>(node)));
  }
}

void FrameBuilder::focus_on_top() {
  const SceneTree& tree = scene_.tree();
  const double width = style::kFocusLine;
  for (std::uint32_t e : related_.edges) {
    if (!zoom_.edge_shown(e) || scene_.edges()[e].route.size() < 2) continue;
    const bool chosen = static_cast<std::int32_t>(e) == focus_.selected_edge;
    route(e, route_colour(e), chosen ? width + 1 : width, 1, true);
    marks(e, route_colour(e), width, 1);
  }
  for (std::uint32_t n : related_.nodes) ring(static_cast<std::int32_t>(n), style::kSelected, 2, false);
  ring(focus_.selected_node, style::kSelected, width + 0.5, false);
  // Labels drawn in place first, so that the readable chips keep clear of them.
  std::vector<std::uint32_t> labelled = related_.edges;
  std::stable_partition(labelled.begin(), labelled.end(), [&](std::uint32_t e) { return label_drawn(scene_, zoom_, e); });
  for (std::uint32_t e : labelled) {
    if (zoom_.edge_shown(e)) readable_label(e, static_cast<std::int32_t>(e) == focus_.selected_edge);
  }
  if (focus_.hover_node != kNone) {
    ring(focus_.hover_node, style::kHover, width, true);
    for (std::uint32_t e : tree.edges_at(focus_.hover_node)) {
      if (!zoom_.edge_shown(e) || scene_.edges()[e].route.size() < 2) continue;
      route(e, style::kHover, width, 1, false);
      marks(e, style::kHover, width, 1);
    }
  }
  if (focus_.hover_edge != kNone && zoom_.edge_shown(focus_.hover_edge) &&
      scene_.edges()[focus_.hover_edge].route.size() >= 2) {
    const auto e = static_cast<std::uint32_t>(focus_.hover_edge);
    route(e, style::kHover, width, 1, false);
    marks(e, style::kHover, width, 1);
    readable_label(e, true);
  }
}

}  // namespace borvane::viewer
