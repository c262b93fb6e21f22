#pragma once
// The element builder the C++ tests share.
#include <optional>
#include <string>

#include "domain/element.hpp"

namespace borvane::testing {

// An element of the "sidecar" workspace, named after its id unless `name`
// is given.
inline domain::Element element(std::string id, domain::ElementKind kind, std::optional<std::string> parent = std::nullopt,
                               std::string name = "") {
  domain::Element e;
  e.id = std::move(id);
  e.workspace_id = "sidecar";
  e.kind = kind;
  e.parent_id = std::move(parent);
  e.name = name.empty() ? e.id : std::move(name);
  return e;
}

}  // namespace borvane::testing
