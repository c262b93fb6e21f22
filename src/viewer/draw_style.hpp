#pragma once
// Colours, sizes and line widths of the drawing, shared by the canvas and
// the SVG export through the draw list. The layer colours are those of the
// page's legend, so a box and its legend swatch match.
#include <array>

#include "scene/records.hpp"
#include "viewer/draw_list.hpp"

namespace borvane::viewer::style {

constexpr Colour rgb(std::uint32_t hex) { return (hex << 8) | 0xFFu; }
constexpr Colour rgba(std::uint32_t hex, double alpha) {
  return (hex << 8) | static_cast<std::uint32_t>(alpha * 255 + 0.5);
}

inline constexpr const char* kFontFamily =
    "system-ui, -apple-system, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, sans-serif";
inline constexpr Colour kBackground = rgb(0xf8fafc);
inline constexpr Colour kPaper = rgb(0xffffff);
inline constexpr Colour kInk = rgb(0x0f172a);
inline constexpr Colour kHover = rgb(0xf59e0b);
inline constexpr Colour kHoverWash = rgba(0xf59e0b, 0.14);
inline constexpr Colour kSelected = rgb(0xe11d48);
inline constexpr Colour kLabelFill = rgba(0xffffff, 0.94);
inline constexpr Colour kNoteFill = rgb(0xfef9c3);
inline constexpr Colour kNoteLine = rgb(0xca8a04);
inline constexpr Colour kNoteInk = rgb(0x713f12);
inline constexpr Colour kPortLine = rgb(0x312e81);

// Dashed lines: dash and gap in screen pixels.
inline constexpr double kDash = 6;
inline constexpr double kGap = 4;

// Line widths in screen pixels.
inline constexpr double kBoxLine = 1.25;
inline constexpr double kRouteLine = 1.5;
inline constexpr double kCasingExtra = 2.5;   // the casing is this much wider than its route
inline constexpr double kFocusLine = 3;       // a hovered or selected route, a ring
inline constexpr double kLabelLine = 1;
// Corner radii in scene units.
inline constexpr double kCardRadius = 8;
inline constexpr double kFrameRadius = 10;
inline constexpr double kClassRadius = 4;
inline constexpr double kLabelRadius = 3;
// What is not selected fades to this while something is.
inline constexpr double kDimmed = 0.22;

// Leaf card colours by kind.
struct CardStyle {
  Colour fill, line, ink;
  const char* caption;
};
const CardStyle& card_style(scene::ElementKind kind);

// UML class boxes: plain classes in the code violet, interfaces in green.
struct ClassStyle {
  Colour header, body, line, ink;
};
const ClassStyle& class_style(const scene::SceneNode& node);

// A colour painted over an opaque one, as the opaque colour that results:
// frames are filled opaque with their tint already laid over what lies
// below them, which is cheaper to paint than blending every pixel.
Colour over(Colour top, Colour below);

// Frames (boxes that hold other boxes): a light tint of the layer colour.
struct FrameStyle {
  Colour fill, band, line, ink;
};
const FrameStyle& frame_style(scene::SceneLayer layer);

// Routes take one of these colours, chosen so that routes running close
// together differ and each one, and its label, can be told apart.
inline constexpr std::array<Colour, 6> kRouteColours{rgb(0x4338ca), rgb(0x0f766e), rgb(0xbe123c),
                                                     rgb(0xa16207), rgb(0x7e22ce), rgb(0x1d4ed8)};

}  // namespace borvane::viewer::style
