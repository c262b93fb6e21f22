/*
 * Turns a view-mode word into a ViewMode, maps an element kind to its scene layer, and hands scene
 * building to one of three builders: the nested view, the code class view or the layer grid.
 */
#include "scene/lib.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "domain/text.hpp"
#include "scene/nested/matryoshka.hpp"
#include "scene/views/grid.hpp"
#include "scene/views/uml.hpp"

namespace borvane::scene {

using domain::Element;
using domain::ElementKind;
using domain::Relationship;

ViewMode ViewMode::parse(std::string_view text) {
  // The text is trimmed and ASCII-lowercased first, so " Full " becomes "full" and gives All; any
  // other word, empty included, gives Layer.
  std::string word = domain::ascii_lower(domain::trim(text));
  if (word == "landscape_all" || word == "full" || word == "all") return All;
  return Layer;
}

SceneLayer layer_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::Container:
      return SceneLayer::Container;
    case ElementKind::Component:
      return SceneLayer::Component;
    case ElementKind::Code:
      return SceneLayer::Code;
    case ElementKind::External:
      return SceneLayer::External;
    case ElementKind::Person:
    case ElementKind::SoftwareSystem:
      break;
  }
  // Persons and software systems fall through to here, as does any kind value outside the listed
  // cases.
  return SceneLayer::Context;
}

SceneGraph build_scene(std::span<const Element> elements, std::span<const Relationship> relationships,
                       const std::optional<std::string>& layer, const std::optional<std::string>& focus,
                       ViewMode mode) {
  if (mode == ViewMode::All) return build_matryoshka(elements, relationships, focus);
  std::string_view layer_text = layer ? std::string_view(*layer) : std::string_view("context");
  if (layer_text == "code") return build_code_uml(elements, relationships, focus);
  return build_layer_grid(elements, relationships, layer_text, focus);
}

}  // namespace borvane::scene
