/*
 * Writer turns a DrawList into one SVG text. document writes the root sized to the camera and a
 * background rect. It then opens a group whose matrix maps scene units to screen, and writes the
 * primitives in list order, so later ones paint over earlier ones. Each primitive goes by shape to
 * rect, polyline or text, and gets a class from its role. Boxes also get a data-node attribute and
 * edge parts a data-edge attribute naming the scene record. Stroke widths and dashes are divided
 * by the scale so they keep their screen size inside the scaled group.
 */
#include "viewer/svg_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "scene/text/text_metrics.hpp"
#include "viewer/draw_style.hpp"

namespace borvane::viewer {

namespace {

const char* role_name(Role role) {
  switch (role) {
    case Role::Frame: return "frame";
    case Role::FrameBand: return "band";
    case Role::Card: return "card";
    case Role::ClassBox: return "class";
    case Role::ClassRule: return "class-rule";
    case Role::Summary: return "summary";
    case Role::Name: return "name";
    case Role::Caption: return "caption";
    case Role::Casing: return "casing";
    case Role::Route: return "route";
    case Role::Mark: return "mark";
    case Role::Label: return "label";
    case Role::Note: return "note";
    case Role::LabelText: return "label-text";
    case Role::Port: return "port";
    case Role::Highlight: return "highlight";
    case Role::Tag: return "tag";
  }
  // A role outside the switch gets an empty class.
  return "";
}

// Roles whose owner is a node index.
bool is_box(Role role) {
  return role == Role::Frame || role == Role::Card || role == Role::ClassBox || role == Role::Summary;
}

// Roles whose owner is an edge index.
bool names_edge(Role role) {
  return role == Role::Route || role == Role::Label || role == Role::Note;
}

class Writer {
 public:
  Writer(const DrawList& list, const scene::SceneGraph& graph) : list_(list), graph_(graph) {}

  std::string document() {
    const Camera& c = list_.camera;
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    number(c.width);
    out_ += "\" height=\"";
    number(c.height);
    out_ += "\" viewBox=\"0 0 ";
    number(c.width);
    out_ += ' ';
    number(c.height);
    out_ += "\" font-family=\"";
    escaped(style::kFontFamily);
    out_ += "\">\n<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"";
    colour(style::kBackground);
    // matrix(s 0 0 s tx ty) maps scene (x, y) to (s·x+tx, s·y+ty); e.g. s=2, tx=10 puts x=5 at 20.
    out_ += "\"/>\n<g transform=\"matrix(";
    exact(c.scale);
    out_ += " 0 0 ";
    exact(c.scale);
    out_ += ' ';
    exact(c.tx);
    out_ += ' ';
    exact(c.ty);
    out_ += ")\">\n";
    for (const Primitive& p : list_.items) primitive(p);
    out_ += "</g>\n</svg>\n";
    return std::move(out_);
  }

 private:
  // Coordinates in hundredths of a unit, which no zoom shows.
  void number(double v) {
    // Example: 3.14159 becomes 3.14; to_chars writes the shortest form that reads back exactly.
    const double rounded = std::round(v * 100) / 100;
    char buffer[32];
    // A small negative that rounds to -0 is written as 0, not "-0".
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded);
    out_.append(buffer, done.ptr);
  }

  // The camera in full: rounding the scale would shift the whole drawing.
  void exact(double v) {
    char buffer[32];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, v);
    out_.append(buffer, done.ptr);
  }

  void colour(Colour c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '#';
    // Shifts 28 down to 8 give six hex digits and drop the low byte, which paint_attributes reads
    // as alpha; 0x336699FF writes #336699.
    for (int shift = 28; shift >= 8; shift -= 4) out_ += kHex[(c >> shift) & 0xF];
  }

  void escaped(std::string_view text) {
    for (const char ch : text) {
      switch (ch) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '"': out_ += "&quot;"; break;
        case '\'': out_ += "&#39;"; break;
        default:
          // Control characters have no place in XML text.
          if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') out_ += ' ';
          else out_ += ch;
      }
    }
  }

  void attribute(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    number(value);
    out_ += '"';
  }

  void paint_attributes(const Primitive& p) {
    const Paint& paint = p.paint;
    out_ += " fill=\"";
    // Alpha 0 means no fill and alpha 255 needs no opacity; otherwise fill-opacity is alpha/255,
    // e.g. 0x80 writes 0.5.
    if ((paint.fill & 0xFF) == 0) {
      out_ += "none\"";
    } else {
      colour(paint.fill);
      out_ += '"';
      if ((paint.fill & 0xFF) != 0xFF) attribute("fill-opacity", (paint.fill & 0xFF) / 255.0);
    }
    // A stroke is written only when it is visible and has a positive width.
    if ((paint.stroke & 0xFF) != 0 && paint.stroke_px > 0) {
      out_ += " stroke=\"";
      colour(paint.stroke);
      out_ += '"';
      if ((paint.stroke & 0xFF) != 0xFF) attribute("stroke-opacity", (paint.stroke & 0xFF) / 255.0);
      // stroke_px is in screen pixels; dividing by the scale cancels the group's matrix, so 2 px
      // at scale 4 is 0.5 units.
      attribute("stroke-width", paint.stroke_px / list_.camera.scale);
      // Rects keep sharp corners; other shapes get round joins and caps.
      if (p.shape != Shape::Rect) out_ += " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
      if (paint.dashed) {
        out_ += " stroke-dasharray=\"";
        number(style::kDash / list_.camera.scale);
        out_ += ' ';
        number(style::kGap / list_.camera.scale);
        out_ += '"';
      }
    }
    // Opacity of the whole element, on top of any fill or stroke alpha.
    if (p.opacity < 1) attribute("opacity", p.opacity);
  }

  void owner_attributes(const Primitive& p) {
    out_ += " class=\"";
    out_ += role_name(p.role);
    out_ += '"';
    // A negative owner gets only the class.
    if (p.owner < 0) return;
    const auto i = static_cast<std::size_t>(p.owner);
    // An owner index beyond the graph's records adds no data attribute.
    if (is_box(p.role) && i < graph_.nodes.size()) {
      out_ += " data-node=\"";
      escaped(graph_.nodes[i].id);
      out_ += '"';
    } else if (names_edge(p.role) && i < graph_.edges.size()) {
      out_ += " data-edge=\"";
      escaped(graph_.edges[i].id);
      out_ += '"';
    }
  }

  void points(const Primitive& p) {
    out_ += " points=\"";
    for (std::uint32_t k = 0; k < p.count; ++k) {
      // The primitive's points are the run first … first+count-1 of the shared points array.
      const Point& at = list_.points[p.first + k];
      if (k > 0) out_ += ' ';
      number(at.first);
      out_ += ',';
      number(at.second);
    }
    out_ += '"';
  }

  // A box with rounded top corners and square bottom ones (a header band).
  void top_rounded(const Primitive& p) {
    const Aabb& b = p.box;
    // The radius is capped at half the width and the full height so the curves never cross; a
    // 100×10 band with radius 16 uses 10.
    const double r = std::min({p.radius, (b.max_x - b.min_x) / 2, b.max_y - b.min_y});
    // The path starts bottom-left, rises along the left side and curves round each top corner with
    // the corner as control point. It then descends the right side and closes along the bottom.
    out_ += "<path d=\"M";
    number(b.min_x);
    out_ += ',';
    number(b.max_y);
    out_ += " V";
    number(b.min_y + r);
    out_ += " Q";
    number(b.min_x);
    out_ += ',';
    number(b.min_y);
    out_ += ' ';
    number(b.min_x + r);
    out_ += ',';
    number(b.min_y);
    out_ += " H";
    number(b.max_x - r);
    out_ += " Q";
    number(b.max_x);
    out_ += ',';
    number(b.min_y);
    out_ += ' ';
    number(b.max_x);
    out_ += ',';
    number(b.min_y + r);
    out_ += " V";
    number(b.max_y);
    out_ += " Z\"";
  }

  void rect(const Primitive& p) {
    // A radius of 0 falls back to a plain rect even with top_corners.
    if (p.top_corners && p.radius > 0) {
      top_rounded(p);
    } else {
      const Aabb& b = p.box;
      out_ += "<rect";
      attribute("x", b.min_x);
      attribute("y", b.min_y);
      attribute("width", b.max_x - b.min_x);
      attribute("height", b.max_y - b.min_y);
      // rx is capped at half the width and half the height.
      if (p.radius > 0) attribute("rx", std::min({p.radius, (b.max_x - b.min_x) / 2, (b.max_y - b.min_y) / 2}));
    }
    // The element is left open so its owner and paint attributes join it before "/>".
    owner_attributes(p);
    paint_attributes(p);
    out_ += "/>\n";
  }

  void polyline(const Primitive& p) {
    // Path shapes become open polylines, Polygon shapes closed polygons.
    out_ += p.shape == Shape::Polygon ? "<polygon" : "<polyline";
    points(p);
    owner_attributes(p);
    paint_attributes(p);
    out_ += "/>\n";
  }

  void text(const Primitive& p) {
    const std::string_view content = list_.text_of(p);
    out_ += "<text";
    attribute("x", p.x);
    attribute("y", p.y);
    attribute("font-size", p.size);
    attribute("font-weight", p.weight);
    if (p.align == Align::Centre) out_ += " text-anchor=\"middle\"";
    // A wider font than the estimate is narrowed to the width the layout
    // allowed, as the canvas does.
    if (p.max_width > 0 && scene::text_width(content, p.size) > p.max_width) {
      attribute("textLength", p.max_width);
      out_ += " lengthAdjust=\"spacingAndGlyphs\"";
    }
    owner_attributes(p);
    // Text takes only the colour of its fill, with no fill-opacity; fading goes through opacity.
    out_ += " fill=\"";
    colour(p.paint.fill);
    out_ += '"';
    if (p.opacity < 1) attribute("opacity", p.opacity);
    out_ += '>';
    escaped(content);
    out_ += "</text>\n";
  }

  void primitive(const Primitive& p) {
    // A shape outside these cases writes nothing.
    switch (p.shape) {
      case Shape::Rect: rect(p); return;
      case Shape::Path:
      case Shape::Polygon: polyline(p); return;
      case Shape::Text: text(p); return;
    }
  }

  const DrawList& list_;
  const scene::SceneGraph& graph_;
  std::string out_;
};

}  // namespace

// A fresh Writer for each call, so output never carries over between documents.
std::string write_svg(const DrawList& list, const scene::SceneGraph& graph) { return Writer(list, graph).document(); }

}  // namespace borvane::viewer
