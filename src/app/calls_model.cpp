/*
 * Handles model writes and reads for the Python host: elements, relationships, whole-model queries
 * and validation. Writes check their input and policy on the calling thread, raising errors there.
 * They then run as jobs that stop if model.toml changed on disk, apply the change to the model
 * store and rewrite model.toml. Reads release the GIL, take a snapshot and return compact JSON.
 */
#include <nlohmann/json.hpp>

#include "app/calls.hpp"
#include "app/docs_binding.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/jobs.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/record_codec.hpp"
#include "policy/baseline_policy.hpp"
#include "validate/validate_model.hpp"

namespace borvane::app::calls {

using domain::CodeMember;
using domain::Element;
using domain::Problem;
using domain::Relationship;

namespace {

// An absent or empty members text means no members.
domain::Result<std::vector<CodeMember>> parse_members(const OptionalText& members_json) {
  // An empty string counts as no members rather than as a JSON parse error.
  if (!members_json || members_json->empty()) return std::vector<CodeMember>{};
  auto members = domain::from_json<std::vector<CodeMember>>(*members_json);
  // The parse error is prefixed so the caller can tell which argument failed.
  if (!members) return domain::DomainError::other("members JSON: " + members.error().display());
  return std::move(members).value();
}

// The parent named by the element, or nothing when it names no element.
std::optional<Element> find_parent(const AppState& state, const OptionalText& parent_id) {
  // A parent id that names no element gives the same result as no parent, and check_parent then
  // judges the element against a null parent.
  if (!parent_id) return std::nullopt;
  auto parent = state.model->get_element(kWorkspaceId, *parent_id);
  if (!parent) return std::nullopt;
  return std::move(parent).value();
}

// Joins the messages with "; ". For problems "a" and "b", with adr_id "d1" on the second and
// with_adr set, the result is "a; b (adr=d1)".
std::string joined_messages(const std::vector<Problem>& problems, bool with_adr) {
  std::string text;
  for (const Problem& p : problems) {
    if (!text.empty()) text += "; ";
    text += p.message;
    if (with_adr && p.adr_id) text += " (adr=" + *p.adr_id + ")";
  }
  return text;
}

}  // namespace

PyObject* upsert_element(const StatePtr& state, const std::string& id, const std::string& kind,
                         const std::string& name, const OptionalText& parent_id, const OptionalText& description,
                         const OptionalText& technology, const OptionalText& url, const OptionalText& members_json) {
  auto members = parse_members(members_json);
  if (!members) return map_err(members.error());
  // Each member is validated before the kind is parsed, so a bad member is reported even when the
  // kind is also wrong.
  for (const CodeMember& m : *members)
    if (auto valid = m.validate(); !valid) return map_err(valid.error());
  auto parsed_kind = domain::ElementKind::parse(kind);
  if (!parsed_kind) return map_err(parsed_kind.error());
  // Members are only allowed on code elements. Other kinds pass when their member list is empty.
  if (*parsed_kind != domain::ElementKind::Code && !members->empty())
    return raise_value_error("members only allowed for kind=code");

  Element element{id,        kWorkspaceId, *parsed_kind, parent_id, name, description,
                  technology, url,          std::move(members).value()};
  std::optional<Element> parent = find_parent(*state, parent_id);
  auto problems = policy::check_parent(element, parent ? &*parent : nullptr);
  // Any problem from check_parent blocks the write. For relationships, blocks_write makes that
  // choice instead.
  if (!problems.empty()) return raise_value_error(joined_messages(problems, false));

  return run_job(state, [state, element = std::move(element)]() mutable -> queue::JobResult {
    // The disk check runs inside the job, just before the store changes, so an outside edit to
    // model.toml is refused rather than overwritten.
    if (auto unchanged = check_model_unchanged(*state); !unchanged) return std::move(unchanged).error();
    auto stored = state->model->upsert_element(std::move(element));
    if (!stored) return std::move(stored).error();
    // The store is updated first, so the model.toml rewritten here from a fresh snapshot includes
    // the change.
    if (auto persisted = persist_model_toml(*state); !persisted) return std::move(persisted).error();
    return domain::to_json_direct(*stored);
  });
}

PyObject* upsert_relationship(const StatePtr& state, const std::string& id, const std::string& from_id,
                              const std::string& to_id, const OptionalText& description) {
  // Both ends must exist: a missing one fails the call before policy is checked.
  auto from = state->model->get_element(kWorkspaceId, from_id);
  if (!from) return map_err(from.error());
  auto to = state->model->get_element(kWorkspaceId, to_id);
  if (!to) return map_err(to.error());
  auto snapshot = take_snapshot(*state, {.decisions = true});
  if (!snapshot) return map_err(snapshot.error());
  const std::vector<domain::Decision>& decisions = snapshot->decisions;
  auto problems = policy::check_relationship(*from, *to, id, decisions);
  // Problems that do not block the write are dropped. When the write is blocked, the message names
  // each problem's ADR id.
  if (policy::blocks_write(problems, decisions)) return raise_value_error(joined_messages(problems, true));

  Relationship rel{id, kWorkspaceId, from_id, to_id, description, std::nullopt};
  return run_job(state, [state, rel = std::move(rel)]() mutable -> queue::JobResult {
    if (auto unchanged = check_model_unchanged(*state); !unchanged) return std::move(unchanged).error();
    auto stored = state->model->upsert_relationship(std::move(rel));
    if (!stored) return std::move(stored).error();
    if (auto persisted = persist_model_toml(*state); !persisted) return std::move(persisted).error();
    return domain::to_json_direct(*stored);
  });
}

PyObject* delete_relationship(const StatePtr& state, const std::string& id) {
  // Deletion runs no policy check, but it keeps the same order as the other writes: disk check,
  // change, persist.
  return run_job(state, [state, id]() -> queue::JobResult {
    if (auto unchanged = check_model_unchanged(*state); !unchanged) return std::move(unchanged).error();
    if (auto deleted = state->model->delete_relationship(kWorkspaceId, id); !deleted) return deleted.error();
    if (auto persisted = persist_model_toml(*state); !persisted) return std::move(persisted).error();
    return domain::dump_compact(nlohmann::json{{"deleted", id}});
  });
}

namespace {

// Encodes each record with the record codec into a JSON array; an empty vector gives [].
template <class T>
nlohmann::json json_array(const std::vector<T>& records) {
  nlohmann::json out = nlohmann::json::array();
  for (const T& r : records) out.push_back(domain::to_json_value<nlohmann::json>(r));
  return out;
}

}  // namespace

PyObject* get_model(const StatePtr& state) {
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    // The reply has the keys elements, relationships and decisions, each an array of records.
    auto snapshot = take_snapshot(*state, kModelParts);
    if (!snapshot) return std::move(snapshot).error();
    nlohmann::json out;
    out["elements"] = json_array(snapshot->elements);
    out["relationships"] = json_array(snapshot->relationships);
    out["decisions"] = json_array(snapshot->decisions);
    return domain::dump_compact(out);
  }));
}

PyObject* validate_workspace(const StatePtr& state) {
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto snapshot = take_snapshot(*state, kModelParts);
    if (!snapshot) return std::move(snapshot).error();
    std::vector<Problem> problems = validate::validate_model(*snapshot);
    std::vector<Problem> scanned =
        policy::scan_model(snapshot->elements, snapshot->relationships, snapshot->decisions);
    // Policy-scan problems are appended after the validation problems, so validation problems come
    // first in the list.
    problems.insert(problems.end(), std::make_move_iterator(scanned.begin()), std::make_move_iterator(scanned.end()));
    // ok is false when any problem has Error severity. Problems of other severities alone leave it
    // true.
    bool ok = std::none_of(problems.begin(), problems.end(),
                           [](const Problem& p) { return p.severity == domain::Severity::Error; });
    nlohmann::json out;
    out["ok"] = ok;
    out["problems"] = json_array(problems);
    return domain::dump_compact(out);
  }));
}

}  // namespace borvane::app::calls
