/*
 * Holds the spacing each kind is first built with and picks the kind a group is re-packed as.
 */
#include "scene/nested/cell.hpp"

namespace borvane::scene::nested {

KindConstants build_constants(ElementKind kind) {
  switch (kind) {
    case ElementKind::Person:
      return {40, 72, 40, 160, 160};
    case ElementKind::SoftwareSystem:
      return {72, 120, 96, 200, 200};
    case ElementKind::Container:
      return {64, 112, 80, 190, 190};
    case ElementKind::Component:
      return {56, 128, 56, 170, 170};
    case ElementKind::Code:
      return {40, 72, 40, 150, 0};
    case ElementKind::External:
      return {40, 72, 40, 180, 180};
  }
  // Only a kind value outside the listed cases reaches here; it gets code's spacing but a 150 leaf
  // width.
  return {40, 72, 40, 150, 150};
}

ElementKind pack_kind(ElementKind kind) {
  if (kind == ElementKind::Container || kind == ElementKind::Component) return kind;
  return ElementKind::SoftwareSystem;
}

}  // namespace borvane::scene::nested
