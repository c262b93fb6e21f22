#pragma once
// The cell tree of the nested view: one cell per drawn element, children
// nested inside their parent, positions relative to the parent cell.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/enums.hpp"

namespace borvane::scene::nested {

using domain::ElementKind;

struct Cell {
  std::string id;
  ElementKind kind;
  std::string name;
  std::vector<Cell> children;  // in packing order
  std::vector<std::string> members;       // UML member lines (code leaves only)
  std::optional<std::string> parent_id;   // the element's parent id as stored
  std::optional<std::string> stereotype;  // code leaves only
  std::optional<std::string> url;
  double x = 0;  // relative to the parent cell's top-left corner (absolute at the top)
  double y = 0;
  double w = 0;
  double h = 0;
  std::uint32_t depth = 0;
  bool group = false;  // built with children
};

// The spacing of a kind's boxes: inset p of the children from the border,
// gap g between siblings, extra room e below the children, the minimum width
// of a group and of a leaf (0 for code leaves, which are sized as class
// boxes).
struct KindConstants {
  double inset;
  double gap;
  double extra_bottom;
  double min_width;
  double leaf_min_width;
};

// The constants a cell is first built with.
KindConstants build_constants(ElementKind kind);

// The kind whose constants a group cell is re-packed with in the layout
// loop: containers and components keep their own, every other group packs
// like a software system.
ElementKind pack_kind(ElementKind kind);

// The children area of a group starts this far below its inset: the header
// band that holds the group's title.
inline constexpr double kHeaderBand = 48;

}  // namespace borvane::scene::nested
