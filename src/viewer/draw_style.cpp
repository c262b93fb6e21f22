/*
 * Style lookups and colour blending for the drawing. Each lookup returns a reference to a
 * function-local static, so callers may keep the reference. Any kind or layer not named in a
 * switch falls through to the external style.
 */
#include "viewer/draw_style.hpp"

namespace borvane::viewer::style {

// Picks the leaf card style for an element kind. Anything other than the five listed kinds gets
// the external style.
const CardStyle& card_style(scene::ElementKind kind) {
  static const CardStyle kPerson{rgb(0x08427B), rgb(0x052e56), rgb(0xffffff), "Person"};
  static const CardStyle kSystem{rgb(0x1168BD), rgb(0x0b4884), rgb(0xffffff), "Software System"};
  static const CardStyle kExternal{rgb(0x94a3b8), rgb(0x64748b), rgb(0x0f172a), "External System"};
  static const CardStyle kContainer{rgb(0x23A2D9), rgb(0x1a7aa4), rgb(0xffffff), "Container"};
  static const CardStyle kComponent{rgb(0xa5b4fc), rgb(0x6366f1), rgb(0x1e1b4b), "Component"};
  static const CardStyle kCode{rgb(0xddd6fe), rgb(0x6d28d9), rgb(0x2e1065), "Code"};
  switch (kind) {
    case scene::ElementKind::Person: return kPerson;
    case scene::ElementKind::SoftwareSystem: return kSystem;
    case scene::ElementKind::Container: return kContainer;
    case scene::ElementKind::Component: return kComponent;
    case scene::ElementKind::Code: return kCode;
    case scene::ElementKind::External: break;
  }
  return kExternal;
}

// Only the exact stereotype "Interface" gets the green style. Every other stereotype, including an
// empty one, gets the class style.
const ClassStyle& class_style(const scene::SceneNode& node) {
  static const ClassStyle kClass{rgb(0xddd6fe), rgb(0xf5f3ff), rgb(0x6d28d9), rgb(0x2e1065)};
  static const ClassStyle kInterface{rgb(0xa7f3d0), rgb(0xecfdf5), rgb(0x047857), rgb(0x064e3b)};
  return node.stereotype == "Interface" ? kInterface : kClass;
}

// Colours pack RGBA with alpha in the low byte. Each of red, green and blue is mixed by the top
// colour's alpha, and the result's alpha is always 0xFF, whatever the alpha of `below`. For
// example, the top rgba(0x1168BD, 0.05) stores alpha 13, so a is about 0.051. Its red 17 over
// white 255 gives 0.87 + 242 = 242.87, which rounds to 243.
Colour over(Colour top, Colour below) {
  const double a = (top & 0xFF) / 255.0;
  Colour out = 0xFF;
  for (int shift = 24; shift >= 8; shift -= 8) {
    const double mixed = ((top >> shift) & 0xFF) * a + ((below >> shift) & 0xFF) * (1 - a);
    out |= static_cast<Colour>(mixed + 0.5) << shift;
  }
  return out;
}

// Picks the frame tint, band, line and ink for a scene layer. Anything other than the four listed
// layers gets the external style.
const FrameStyle& frame_style(scene::SceneLayer layer) {
  static const FrameStyle kContext{rgba(0x1168BD, 0.05), rgba(0x1168BD, 0.12), rgb(0x1168BD), rgb(0x0b4884)};
  static const FrameStyle kContainer{rgba(0x23A2D9, 0.06), rgba(0x23A2D9, 0.14), rgb(0x1a7aa4), rgb(0x0e5675)};
  static const FrameStyle kComponent{rgba(0x6366f1, 0.05), rgba(0x6366f1, 0.13), rgb(0x6366f1), rgb(0x312e81)};
  static const FrameStyle kCode{rgba(0x6d28d9, 0.04), rgba(0x6d28d9, 0.11), rgb(0x6d28d9), rgb(0x2e1065)};
  static const FrameStyle kExternal{rgba(0x64748b, 0.05), rgba(0x64748b, 0.13), rgb(0x64748b), rgb(0x334155)};
  switch (layer) {
    case scene::SceneLayer::Context: return kContext;
    case scene::SceneLayer::Container: return kContainer;
    case scene::SceneLayer::Component: return kComponent;
    case scene::SceneLayer::Code: return kCode;
    case scene::SceneLayer::External: break;
  }
  return kExternal;
}

}  // namespace borvane::viewer::style
