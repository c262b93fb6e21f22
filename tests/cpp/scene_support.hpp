#pragma once
// A scene box for the layout tests: id (also its name), kind, position and
// size, optional parent (depth 1 with a parent, 0 without) and group flag.
#include <optional>
#include <string>

#include "scene/records.hpp"

namespace borvane::scene::test_support {

inline SceneNode scene_box(std::string id, ElementKind kind, double x, double y, double w, double h,
                           std::optional<std::string> parent = std::nullopt, bool group = false) {
  SceneNode n;
  n.id = std::move(id);
  n.kind = kind;
  n.name = n.id;
  n.x = x;
  n.y = y;
  n.w = w;
  n.h = h;
  n.parent_id = std::move(parent);
  n.depth = n.parent_id ? 1 : 0;
  n.group = group;
  return n;
}

}  // namespace borvane::scene::test_support
