/*
 * Records one frame as primitives. Each call builds one Primitive and appends it to items. path
 * and label_text store their variable-length data in the shared points and text buffers and keep
 * only its offset and count. texts_last reorders the tail of the list. clear empties all three
 * buffers but leaves the camera as it was.
 */
#include "viewer/draw_list.hpp"

#include <algorithm>
#include <tuple>

namespace borvane::viewer {

void DrawList::clear() {
  items.clear();
  points.clear();
  text.clear();
}

void DrawList::rect(Role role, std::int32_t owner, const Aabb& box, double radius, const Paint& paint, double opacity,
                    bool top_corners) {
  Primitive p;
  p.shape = Shape::Rect;
  p.role = role;
  p.owner = owner;
  p.paint = paint;
  p.opacity = opacity;
  p.box = box;
  p.radius = radius;
  p.top_corners = top_corners;
  items.push_back(p);
}

void DrawList::path(Role role, std::int32_t owner, const std::vector<Point>& route, bool closed, const Paint& paint,
                    double opacity) {
  Primitive p;
  p.shape = closed ? Shape::Polygon : Shape::Path;
  p.role = role;
  p.owner = owner;
  p.paint = paint;
  p.opacity = opacity;
  // first is read before the insert, so it indexes this route's own first point in points.
  p.first = static_cast<std::uint32_t>(points.size());
  p.count = static_cast<std::uint32_t>(route.size());
  points.insert(points.end(), route.begin(), route.end());
  items.push_back(p);
}

void DrawList::label_text(Role role, std::int32_t owner, std::string_view content, double x, double y, double size,
                          std::uint16_t weight, Align align, double max_width, Colour colour, double opacity) {
  Primitive p;
  p.shape = Shape::Text;
  p.role = role;
  p.owner = owner;
  p.paint.fill = colour;
  p.opacity = opacity;
  // The offset is taken before append, so text_of later reads back exactly this content.
  p.first = static_cast<std::uint32_t>(text.size());
  p.count = static_cast<std::uint32_t>(content.size());
  p.x = x;
  p.y = y;
  p.size = size;
  p.weight = weight;
  p.align = align;
  p.max_width = max_width;
  text.append(content);
  items.push_back(p);
}

void DrawList::texts_last(std::size_t mark) {
  const auto begin = items.begin() + static_cast<std::ptrdiff_t>(std::min(mark, items.size()));
  // stable_partition keeps the shapes in drawing order ahead of the texts. The mark is clamped, so
  // a mark past the end moves nothing.
  const auto texts = std::stable_partition(begin, items.end(), [](const Primitive& p) { return p.shape != Shape::Text; });
  // Texts that tie on size, weight, colour and opacity keep their drawing order, for example two
  // 14 px bold labels in one colour.
  std::stable_sort(texts, items.end(), [](const Primitive& a, const Primitive& b) {
    return std::tie(a.size, a.weight, a.paint.fill, a.opacity) < std::tie(b.size, b.weight, b.paint.fill, b.opacity);
  });
}

}  // namespace borvane::viewer
