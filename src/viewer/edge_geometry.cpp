#include "viewer/edge_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "viewer/free_labels.hpp"
#include "viewer/trunk_notes.hpp"

namespace borvane::viewer {

namespace {

// The width of one line: ASCII by class, every other scalar value (one
// UTF-8 lead byte each) as "anything else".
double line_width(std::string_view line, double font) {
  double units = 0;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') units += 0.66;
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) units += 0.56;
    else if ((c & 0xC0) != 0x80 && c != '\r') units += 0.40;
  }
  return units * font;
}

std::size_t line_count(std::string_view text) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

Point centre(const Aabb& b) { return {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2}; }

// The parameter (0..1 along d) at which a ray from the centre of `b` leaves it.
double exit_parameter(const Aabb& b, double dx, double dy) {
  const double hx = (b.max_x - b.min_x) / 2;
  const double hy = (b.max_y - b.min_y) / 2;
  double t = 1e300;
  if (std::abs(dx) > 1e-12) t = std::min(t, hx / std::abs(dx));
  if (std::abs(dy) > 1e-12) t = std::min(t, hy / std::abs(dy));
  return t;
}

Aabb bounds_of(const std::vector<Point>& route) {
  Aabb b{route.front().first, route.front().second, route.front().first, route.front().second};
  for (const auto& [x, y] : route) {
    b = {std::min(b.min_x, x), std::min(b.min_y, y), std::max(b.max_x, x), std::max(b.max_y, y)};
  }
  return b;
}

Aabb merged(const Aabb& a, const Aabb& b) {
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
          std::max(a.max_y, b.max_y)};
}

// The routed points; for an unrouted edge a straight line between the two
// boxes' borders; empty when there is nothing to draw.
std::vector<Point> route_of(const ViewerEdge& edge, const ViewerNode* from, const ViewerNode* to) {
  if (edge.points.size() >= 2) return edge.points;
  if (from == nullptr || to == nullptr || from == to) return {};
  const auto ends = border_to_border(from->box, to->box);
  if (!ends) return {};
  return {ends->first, ends->second};
}

}  // namespace

double text_width(std::string_view text, double font) {
  double widest = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    widest = std::max(widest, line_width(text.substr(start, end - start), font));
    if (end == std::string_view::npos) return widest;
    start = end + 1;
  }
}

Aabb text_box(std::string_view text, double x, double y, double font) {
  const double min_x = x - 2;
  const double min_y = y - 0.85 * font;
  const double lines = static_cast<double>(line_count(text));
  return {min_x, min_y, min_x + text_width(text, font) + 8, min_y + 1.2 * font * lines};
}

std::optional<std::pair<Point, Point>> border_to_border(const Aabb& from, const Aabb& to) {
  const auto [x1, y1] = centre(from);
  const auto [x2, y2] = centre(to);
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double leave = exit_parameter(from, dx, dy);
  const double enter = 1 - exit_parameter(to, dx, dy);
  if (!(leave < enter)) return std::nullopt;
  return std::pair<Point, Point>{{x1 + dx * leave, y1 + dy * leave}, {x1 + dx * enter, y1 + dy * enter}};
}

std::vector<DrawnEdge> drawn_edges(const ViewerScene& scene) {
  std::unordered_map<std::string_view, const ViewerNode*> by_id;
  by_id.reserve(scene.nodes.size());
  for (const ViewerNode& node : scene.nodes) by_id.emplace(node.id, &node);
  const auto find = [&](const std::string& id) {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
  };

  std::vector<DrawnEdge> out(scene.edges.size());
  const std::vector<bool> trunk = trunk_edges(scene);
  std::vector<std::size_t> unplaced;  // labelled edges the layout gave no label position
  for (std::size_t i = 0; i < scene.edges.size(); ++i) {
    const ViewerEdge& edge = scene.edges[i];
    DrawnEdge& drawn = out[i];
    drawn.route = route_of(edge, find(edge.from), find(edge.to));
    if (drawn.route.empty() || is_blank(edge.label)) continue;
    if (edge.label_x == 0 && edge.label_y == 0) {
      unplaced.push_back(i);
      continue;
    }
    drawn.note = trunk[i] && edge.points.size() >= 2;
    const Aabb box = drawn.note ? note_box(edge.label, edge.label_x, edge.label_y)
                                : text_box(edge.label, edge.label_x, edge.label_y, kLabelFont);
    drawn.label = EdgeLabel{edge.label_x, edge.label_y, box};
  }
  place_free_labels(scene, out, unplaced);
  for (DrawnEdge& drawn : out) {
    if (drawn.route.empty()) continue;
    drawn.bounds = bounds_of(drawn.route).expanded(kArrowRoom);
    if (drawn.label) drawn.bounds = merged(drawn.bounds, drawn.label->box);
  }
  return out;
}

}  // namespace borvane::viewer
