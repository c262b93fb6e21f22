/*
 * Test helpers that build domain records in one call. el starts from the shared element helper for
 * id, kind, parent and name, then sets the optional description and technology. rel fills a
 * relationship positionally.
 */
#pragma once
// Small record builders for the projection, Mermaid, view and page tests.
#include <optional>
#include <string>
#include <vector>

#include "domain/element.hpp"
#include "element_support.hpp"

namespace borvane::testing {

using Text = std::optional<std::string>;

inline domain::Element el(std::string id, domain::ElementKind kind, std::string name, Text parent = std::nullopt,
                          Text description = std::nullopt, Text technology = std::nullopt) {
  // The parent is passed before the name, matching the element helper's argument order rather than
  // el's.
  domain::Element e = element(std::move(id), kind, std::move(parent), std::move(name));
  e.description = std::move(description);
  e.technology = std::move(technology);
  return e;
}

inline domain::Relationship rel(std::string id, std::string from, std::string to, Text description = std::nullopt,
                                Text technology = std::nullopt) {
  // Every relationship built here gets the same second field, "sidecar".
  return domain::Relationship{std::move(id), "sidecar", std::move(from), std::move(to), std::move(description),
                              std::move(technology)};
}

}  // namespace borvane::testing
