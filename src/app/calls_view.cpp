#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/projection.hpp"
#include "domain/text.hpp"
#include "render/mermaid_c4.hpp"
#include "render/mermaid_flowchart.hpp"
#include "render/page_chrome.hpp"
#include "render/public_base.hpp"
#include "render/view_page.hpp"
#include "render/view_renderer.hpp"
#include "scene/lib.hpp"

namespace borvane::app::calls {

using domain::C4Layer;
using scene::ViewMode;

namespace {

// The base of the page's links: empty (relative links) for "" or "/" alone,
// otherwise the validated address. Nothing, with ValueError set, when invalid.
std::optional<std::string> view_base(const std::string& base_url) {
  if (render::strip_trailing_slashes(domain::trim(base_url)).empty()) return std::string();
  auto base = render::normalize_public_base(base_url);
  if (!base) {
    map_err(base.error());
    return std::nullopt;
  }
  return std::move(base).value();
}

// The parent id of the element the view is opened on, when it has one.
std::optional<std::string> drill_up_parent(const std::vector<domain::Element>& elements,
                                           const OptionalText& parent_id) {
  if (!parent_id) return std::nullopt;
  for (const domain::Element& e : elements)
    if (e.id == *parent_id) return e.parent_id;
  return std::nullopt;
}

// The Mermaid text of the view: the layer's diagram on projected
// relationships, or the nested flowchart of all layers on the stored ones.
std::string view_mermaid(const std::vector<domain::Element>& elements,
                         const std::vector<domain::Relationship>& relationships, C4Layer layer, bool all_layers,
                         const OptionalText& parent_id) {
  if (all_layers) return render::all_layers_mermaid({elements, relationships}, parent_id);
  const std::vector<domain::Relationship> projected = domain::project_relationships(elements, relationships, layer);
  return render::diagram_for_layer({elements, projected}, layer, parent_id);
}

}  // namespace

PyObject* render_view_html(const StatePtr& state, const std::string& layer, const OptionalText& parent_id,
                           const std::string& base_url, const std::string& mode, const std::string& renderer) {
  auto base = view_base(base_url);
  if (!base) return nullptr;
  const ViewMode view_mode = ViewMode::parse(mode);
  const bool all_layers = view_mode == ViewMode::All;
  // The all-layers view ignores the layer argument and projects like context.
  C4Layer view_layer = C4Layer::Context;
  if (!all_layers) {
    auto parsed = C4Layer::parse(layer);
    if (!parsed) return map_err(parsed.error());
    view_layer = *parsed;
  }

  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto snapshot = take_snapshot(*state, {.elements = true, .relationships = true, .decisions = true, .flows = true});
    if (!snapshot) return std::move(snapshot).error();
    const std::vector<domain::Element>& elements = snapshot->elements;
    const std::vector<domain::Relationship>& relationships = snapshot->relationships;

    // The page carries either the Mermaid text or the scene, never both:
    // only the one its stage draws is computed.
    const bool wasm = render::choose_renderer(renderer).viewer == render::Viewer::Wasm;
    const std::string mermaid = wasm ? std::string() : view_mermaid(elements, relationships, view_layer, all_layers, parent_id);
    const std::optional<std::string> scene_layer =
        all_layers ? std::nullopt : std::optional<std::string>(view_layer.text());
    const std::string scene =
        wasm ? render::scene_json_for_view(elements, relationships, view_mode, scene_layer, parent_id) : std::string();
    const std::optional<std::string> up_parent = drill_up_parent(elements, parent_id);
    return render::view_html({
        .layer = view_layer,
        .parent_id = parent_id,
        .mermaid_source = mermaid,
        .base_url = *base,
        .drill_up_parent = up_parent,
        .elements = elements,
        .decision_count = snapshot->decisions.size(),
        .flow_count = snapshot->flows.size(),
        .mode = all_layers ? "all" : "layer",
        .renderer = renderer,
        .scene_json = scene,
    });
  }));
}

}  // namespace borvane::app::calls
