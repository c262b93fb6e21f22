/*
 * Exposes flow records to the Python host as compact JSON. Upserts and deletes are parsed on the
 * calling thread and then run through run_job against the flow service. Reads release the GIL and
 * go to the flow service or a workspace snapshot. Incoming flows are forced into the workspace
 * kWorkspaceId. List entries carry a viewer link built from the normalised base.
 */
#include <nlohmann/json.hpp>

#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/jobs.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/record_codec.hpp"
#include "render/public_base.hpp"

namespace borvane::app::calls {

using domain::Flow;
using nlohmann::json;

namespace {

// Maps an absent optional to JSON null, so the key is still present in the output.
json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

// The ten keys of a flow list entry; absent values as null, no related
// decisions as an empty list.
json list_entry(const Flow& f, const std::string& base) {
  json entry;
  // An absent epoch also becomes null; a present one is encoded by the record codec.
  entry["epoch"] = f.epoch ? domain::to_json_value<json>(*f.epoch) : json();
  entry["git_commit_id"] = text_or_null(f.git_commit_id);
  entry["id"] = f.id;
  entry["kind"] = std::string(f.kind.text());
  entry["path"] = f.path;
  entry["related_adrs"] = f.related_adrs;
  entry["scope_element_id"] = text_or_null(f.scope_element_id);
  entry["title"] = f.title;
  entry["usage_key"] = text_or_null(f.usage_key);
  entry["view_url"] = base + "/flows/" + f.id;
  return entry;
}

}  // namespace

PyObject* upsert_flow(const StatePtr& state, const std::string& flow_json, bool commit) {
  auto flow = domain::from_json<Flow>(flow_json);
  if (!flow) return map_err(flow.error());
  // Any workspace id in the incoming JSON is replaced before the job is queued.
  flow->workspace_id = kWorkspaceId;
  // The parsed flow is moved into the job. The lambda is mutable so that it can move the flow
  // again into upsert_flow.
  return run_job(state, [state, f = std::move(flow).value(), commit]() mutable -> queue::JobResult {
    auto stored = state->flows->upsert_flow(std::move(f), commit);
    if (!stored) return std::move(stored).error();
    json out;
    out["commit_id"] = text_or_null(stored->commit_id);
    out["flow"] = domain::to_json_value<json>(stored->record);
    // Unlike the read calls, this link's base comes from the environment, not from a caller
    // argument.
    out["view_url"] = render::public_base_from_env() + "/flows/" + stored->record.id;
    return domain::dump_compact(out);
  });
}

PyObject* get_flow(const StatePtr& state, const std::string& id) {
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto flow = state->flows->get_flow(kWorkspaceId, id);
    if (!flow) return std::move(flow).error();
    return domain::to_json_direct(*flow);
  }));
}

PyObject* list_flows(const StatePtr& state, const std::string& base_url) {
  auto base = render::normalize_public_base(base_url);
  // An invalid base raises at once, before the GIL is released.
  if (!base) return map_err(base.error());
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto snapshot = take_snapshot(*state, {.flows = true});
    if (!snapshot) return std::move(snapshot).error();
    json out = json::array();
    for (const Flow& f : snapshot->flows) out.push_back(list_entry(f, *base));
    return domain::dump_compact(out);
  }));
}

PyObject* delete_flow(const StatePtr& state, const std::string& id, bool commit) {
  return run_job(state, [state, id, commit]() -> queue::JobResult {
    if (auto deleted = state->flows->delete_flow(kWorkspaceId, id, commit); !deleted) return deleted.error();
    // On success the reply only echoes the id, e.g. {"deleted":"f1"}.
    return domain::dump_compact(json{{"deleted", id}});
  });
}

}  // namespace borvane::app::calls
