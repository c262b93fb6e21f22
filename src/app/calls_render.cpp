/*
 * Renders viewer links, ADR pages, flow diagrams and flow pages for the Python host. Each call
 * normalises the base address first and returns null with ValueError set when the address is
 * invalid. It then releases the GIL and reads what it needs from the ADR service, the flow service
 * or a workspace snapshot. That data goes to a renderer. HTML calls return the page text; the
 * other calls return compact JSON.
 */
#include <nlohmann/json.hpp>

#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/record_codec.hpp"
#include "render/adr_pages.hpp"
#include "render/flow_mermaid.hpp"
#include "render/flow_pages.hpp"
#include "render/public_base.hpp"
#include "render/view_links.hpp"

namespace borvane::app::calls {

using domain::Result;
using nlohmann::json;

namespace {

// The normalised base address, or nothing with ValueError set.
std::optional<std::string> require_base(const std::string& base_url) {
  auto base = render::normalize_public_base(base_url);
  if (!base) {
    // The result of map_err is discarded, since only the Python error it sets matters. The callers
    // return nullptr so that the error reaches Python.
    map_err(base.error());
    return std::nullopt;
  }
  return std::move(base).value();
}

// Builds one entry per flow with id, kind, title and link; for base B and id f1 the link is
// B/flows/f1.
json flow_links(const std::string& base, const std::vector<domain::Flow>& flows) {
  json out = json::array();
  for (const domain::Flow& f : flows)
    out.push_back({{"id", f.id},
                   {"kind", std::string(f.kind.text())},
                   {"title", f.title},
                   {"view_url", base + "/flows/" + f.id}});
  return out;
}

}  // namespace

PyObject* get_view_links(const StatePtr& state, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    auto snapshot = take_snapshot(*state, {.elements = true, .decisions = true, .flows = true});
    if (!snapshot) return std::move(snapshot).error();
    auto links = render::view_links(*base, snapshot->elements, snapshot->decisions);
    if (!links) return std::move(links).error();
    (*links)["flows"] = flow_links(*base, snapshot->flows);
    return domain::dump_compact(*links);
  }));
}

PyObject* render_adrs_html(const StatePtr& state, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    auto snapshot = take_snapshot(*state, {.decisions = true});
    if (!snapshot) return std::move(snapshot).error();
    return render::adrs_index_html(*base, snapshot->decisions);
  }));
}

PyObject* render_adr_html(const StatePtr& state, const std::string& adr_id, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    // A missing decision comes back as the service's error, which text_or_error maps.
    auto decision = state->adrs->get_decision(kWorkspaceId, adr_id);
    if (!decision) return std::move(decision).error();
    return render::adr_detail_html(*base, *decision);
  }));
}

PyObject* get_flow_diagram(const StatePtr& state, const std::string& id, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    // The flow is fetched before the snapshot, so a missing id fails without taking one.
    auto flow = state->flows->get_flow(kWorkspaceId, id);
    if (!flow) return std::move(flow).error();
    auto snapshot = take_snapshot(*state, {.elements = true});
    if (!snapshot) return std::move(snapshot).error();
    json out;
    out["content"] = render::flow_to_mermaid(*flow, snapshot->elements);
    // The reply carries the full flow record beside the Mermaid text.
    out["flow"] = domain::to_json_value<json>(*flow);
    out["format"] = "mermaid";
    out["view_url"] = *base + "/flows/" + flow->id;
    return domain::dump_compact(out);
  }));
}

PyObject* render_flows_html(const StatePtr& state, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    auto snapshot = take_snapshot(*state, {.decisions = true, .flows = true});
    if (!snapshot) return std::move(snapshot).error();
    // Only the number of decisions is passed, not the decisions themselves.
    return render::flows_index_html(*base, snapshot->flows, snapshot->decisions.size());
  }));
}

PyObject* render_flow_html(const StatePtr& state, const std::string& flow_id, const std::string& base_url) {
  auto base = require_base(base_url);
  if (!base) return nullptr;
  return text_or_error(without_gil([&]() -> Result<std::string> {
    auto flow = state->flows->get_flow(kWorkspaceId, flow_id);
    if (!flow) return std::move(flow).error();
    // The snapshot's flows and decisions are used only for their counts; the elements are passed
    // to the page renderer.
    auto snapshot = take_snapshot(*state, {.elements = true, .decisions = true, .flows = true});
    if (!snapshot) return std::move(snapshot).error();
    return render::flow_detail_html(*base, *flow, snapshot->elements, snapshot->flows.size(),
                                    snapshot->decisions.size());
  }));
}

}  // namespace borvane::app::calls
