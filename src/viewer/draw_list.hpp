#pragma once
// One drawn frame as a list of primitives: boxes, polylines, polygons and
// texts in scene coordinates, each with its paint, in drawing order. The
// canvas replays the list, the SVG writer writes it out, and the tests read
// it, so what is exported and measured is what is seen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geom/aabb.hpp"

namespace borvane::viewer {

using scene::Aabb;
using scene::Point;

// A colour as 0xRRGGBBAA; alpha 0 paints nothing.
using Colour = std::uint32_t;
inline constexpr Colour kNoPaint = 0;

enum class Shape : std::uint8_t { Rect, Path, Polygon, Text };

// What a primitive shows; the owner index names a node, an edge or a port.
enum class Role : std::uint8_t {
  Frame,        // a group's frame (owner: node)
  FrameBand,    // its header band
  Card,         // a leaf box
  ClassBox,     // a UML class box
  ClassRule,    // the rule under a class box's header
  Summary,      // a group drawn as one solid box
  Name,         // a box's name or title (owner: node)
  Caption,      // a box's kind caption, stereotype or member line
  Casing,       // the paper-coloured band under a route (owner: edge)
  Route,
  Mark,         // an arrowhead or diamond at a route's end
  Label,        // a label chip (owner: edge)
  Note,         // a trunk note
  LabelText,
  Port,         // a port diamond (owner: port)
  Highlight,    // a ring or wash over a hovered or selected box (owner: node)
  Tag,          // the backing of a name drawn beside its box (owner: node)
};

enum class Align : std::uint8_t { Start, Centre };

struct Paint {
  Colour fill = kNoPaint;
  Colour stroke = kNoPaint;
  double stroke_px = 0;  // line width in screen pixels, whatever the zoom
  bool dashed = false;
};

struct Primitive {
  Shape shape = Shape::Rect;
  Role role = Role::Card;
  std::int32_t owner = -1;
  Paint paint;
  double opacity = 1;
  // Rect: the box and its corner radius, on the top corners only when asked.
  Aabb box;
  double radius = 0;
  bool top_corners = false;
  // Path and Polygon: points [first, first + count) of the list's points.
  // Text: bytes [first, first + count) of the list's text.
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  // Text: its baseline start (or centre), size, weight and widest width;
  // its colour is the fill.
  double x = 0;
  double y = 0;
  double size = 0;
  std::uint16_t weight = 400;
  Align align = Align::Start;
  double max_width = 0;
};

// The camera a list was drawn with: screen = scene x scale + (tx, ty), in
// CSS pixels over a viewport of width x height.
struct Camera {
  double scale = 1;
  double tx = 0;
  double ty = 0;
  double width = 0;
  double height = 0;
};

struct DrawList {
  Camera camera;
  std::vector<Primitive> items;
  std::vector<Point> points;
  std::string text;

  void clear();
  void rect(Role role, std::int32_t owner, const Aabb& box, double radius, const Paint& paint, double opacity,
            bool top_corners = false);
  void path(Role role, std::int32_t owner, const std::vector<Point>& points, bool closed, const Paint& paint,
            double opacity);
  void label_text(Role role, std::int32_t owner, std::string_view text, double x, double y, double size,
                  std::uint16_t weight, Align align, double max_width, Colour colour, double opacity);

  // Moves the texts drawn since `mark` behind the shapes drawn since then,
  // grouped by font and colour (otherwise in order), so that a canvas sets
  // its font once per group. Only for a run whose shapes cover none of its
  // texts (boxes side by side, labels kept apart).
  void texts_last(std::size_t mark);

  std::string_view text_of(const Primitive& p) const { return std::string_view(text).substr(p.first, p.count); }
};

}  // namespace borvane::viewer
