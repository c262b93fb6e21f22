/*
 * Produces Mermaid diagrams of the workspace as compact JSON for the Python host. Each call first
 * validates the public base address while holding the GIL. It then releases the GIL, takes a
 * snapshot of elements and relationships, and projects the relationships onto the requested C4
 * layer. The diagram is rendered and packed together with its format, its layer and a viewer link.
 */
#include <nlohmann/json.hpp>

#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/projection.hpp"
#include "domain/record_codec.hpp"
#include "render/mermaid_c4.hpp"
#include "render/public_base.hpp"

namespace borvane::app::calls {

using domain::C4Layer;
using nlohmann::json;

namespace {

// The workspace's elements and its relationships projected onto the layer.
struct ProjectedModel {
  std::vector<domain::Element> elements;
  std::vector<domain::Relationship> relationships;
};

// Fails only when the snapshot fails. The elements are passed on as stored and only the
// relationships are projected.
domain::Result<ProjectedModel> projected_model(const AppState& state, C4Layer layer) {
  auto snapshot = take_snapshot(state, {.elements = true, .relationships = true});
  if (!snapshot) return std::move(snapshot).error();
  std::vector<domain::Relationship> projected =
      domain::project_relationships(snapshot->elements, snapshot->relationships, layer);
  return ProjectedModel{std::move(snapshot->elements), std::move(projected)};
}

}  // namespace

PyObject* get_overview_diagram(const StatePtr& state, const std::string& base_url) {
  auto base = render::normalize_public_base(base_url);
  // The base is checked before without_gil because map_err sets a Python error. Inside the lambda,
  // errors are returned instead, and text_or_error maps them.
  if (!base) return map_err(base.error());
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto model = projected_model(*state, C4Layer::Context);
    if (!model) return std::move(model).error();
    json out;
    out["content"] = render::overview_mermaid({model->elements, model->relationships});
    out["format"] = "mermaid";
    out["layer"] = "context";
    // The overview is always the context layer, so its link is fixed: for base B it reads
    // B/?layer=context.
    out["view_url"] = *base + "/?layer=context";
    return domain::dump_compact(out);
  }));
}

PyObject* get_layer_diagram(const StatePtr& state, const std::string& layer, const OptionalText& parent_id,
                            const std::string& base_url) {
  auto base = render::normalize_public_base(base_url);
  if (!base) return map_err(base.error());
  auto parsed = C4Layer::parse(layer);
  // An unknown layer text fails here, before any snapshot is taken. The caller's own text, not a
  // parsed form, goes into the link and the "layer" key.
  if (!parsed) return map_err(parsed.error());
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto model = projected_model(*state, *parsed);
    if (!model) return std::move(model).error();
    // The parent id goes into the link unchanged (not URL-encoded).
    std::string view_url = *base + "/?layer=" + layer;
    if (parent_id) view_url += "&parent=" + *parent_id;
    json out;
    out["content"] = render::diagram_for_layer({model->elements, model->relationships}, *parsed, parent_id);
    out["format"] = "mermaid";
    out["layer"] = layer;
    // An absent parent is written as JSON null rather than being left out as a key.
    out["parent_id"] = parent_id ? json(*parent_id) : json();
    out["view_url"] = std::move(view_url);
    return domain::dump_compact(out);
  }));
}

}  // namespace borvane::app::calls
