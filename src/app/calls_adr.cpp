/*
 * Implements the Python-facing calls for decision records. Writes decode JSON into a Decision, pin
 * it to the single workspace, and run as a queued job whose result is a compact JSON string. Reads
 * run without the GIL and return text or raise. set_adr_status checks the environment's process
 * token before it fetches the state, then parses the status name and queues set_decision_status.
 */
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/calls.hpp"
#include "app/errors.hpp"
#include "app/gil.hpp"
#include "app/jobs.hpp"
#include "app/workspace_snapshot.hpp"
#include "domain/env.hpp"
#include "domain/record_codec.hpp"
#include "domain/utf8.hpp"
#include "render/public_base.hpp"

namespace borvane::app::calls {

using domain::Decision;
using nlohmann::json;

namespace {

// No commit gives JSON null.
json commit_id_value(const std::optional<std::string>& commit_id) { return commit_id ? json(*commit_id) : json(); }

// {"commit_id":…,"decision":…} (sorted keys), plus "view_url" when given.
std::string write_result(const domain::Stored<Decision>& stored, const std::optional<std::string>& view_url) {
  // nlohmann::json objects keep keys sorted, giving commit_id, decision, view_url.
  json out;
  out["commit_id"] = commit_id_value(stored.commit_id);
  out["decision"] = domain::to_json_value<json>(stored.record);
  if (view_url) out["view_url"] = *view_url;
  return domain::dump_compact(out);
}

// A list entry shows every field, absent ones as null or empty lists.
json list_entry(const Decision& d, const std::string& base) {
  json entry = domain::to_json_value<json>(d);
  // The codec may leave absent optional fields out; they are filled in so every entry has the same
  // keys.
  for (const char* key : {"reason", "superseded_by_id", "git_commit_id"})
    if (!entry.contains(key)) entry[key] = nullptr;
  for (const char* key : {"related_flows", "refs"})
    if (!entry.contains(key)) entry[key] = json::array();
  // For example, base B and id X give B/adrs/X.
  entry["view_url"] = base + "/adrs/" + d.id;
  return entry;
}

// Compares without an early exit, so the time taken does not tell how much
// of a guessed token was right.
bool same_token(std::string_view expected, std::string_view given) {
  // A length mismatch alone makes the result false, yet the loop still runs over the expected
  // length, padding a shorter given token with zero bytes, so the time depends only on the
  // expected length.
  unsigned char diff = expected.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    diff |= static_cast<unsigned char>(static_cast<unsigned char>(expected[i]) ^ g);
  }
  return diff == 0;
}

// When BORVANE_C4_PROCESS_TOKEN is set and not empty, the caller must give
// exactly that token. A value that is not valid UTF-8 cannot be matched by
// any Python str, so it refuses every caller rather than switching the check
// off.
bool process_token_ok(const OptionalText& given) {
  const std::optional<std::string> expected = domain::env_bytes("BORVANE_C4_PROCESS_TOKEN");
  // An unset variable leaves the call open to every caller.
  if (!expected) return true;
  if (!domain::is_valid_utf8(*expected)) return false;
  if (expected->empty()) return true;
  // A caller passing None is refused whenever a token is required.
  return given && same_token(*expected, *given);
}

}  // namespace

PyObject* upsert_adr(const StatePtr& state, const std::string& adr_json, bool commit) {
  auto decision = domain::from_json<Decision>(adr_json);
  if (!decision) return map_err(decision.error());
  // Any workspace_id in the JSON is overwritten.
  decision->workspace_id = kWorkspaceId;
  // The job holds its own state pointer and owns the decoded record, so both outlive this call.
  return run_job(state, [state, d = std::move(decision).value(), commit]() mutable -> queue::JobResult {
    auto stored = state->adrs->upsert_decision(std::move(d), commit);
    if (!stored) return std::move(stored).error();
    // The base comes from the environment, since upsert_adr takes no base_url.
    std::string view_url = render::public_base_from_env() + "/adrs/" + stored->record.id;
    return write_result(*stored, view_url);
  });
}

PyObject* set_adr_status(const std::string& id, const std::string& status, const OptionalText& reason,
                         const OptionalText& superseded_by_id, bool commit, const OptionalText& process_token) {
  if (!process_token_ok(process_token))
    return raise_permission_error("set_adr_status requires process token (BORVANE_C4_PROCESS_TOKEN)");
  // Returns null with the Python error set by state(), such as when init has not run.
  const StatePtr current = state();
  if (!current) return nullptr;
  // The status name is parsed before queueing, so a bad name fails without a job.
  auto parsed = domain::DecisionStatus::parse(status);
  if (!parsed) return map_err(parsed.error());
  // The arguments are copied into the job because the references point at values parsed for this
  // call only.
  return run_job(current, [current, id, s = *parsed, reason, superseded_by_id, commit]() -> queue::JobResult {
    auto stored = current->adrs->set_decision_status(kWorkspaceId, id, s, reason, superseded_by_id, commit);
    if (!stored) return std::move(stored).error();
    return write_result(*stored, std::nullopt);
  });
}

PyObject* get_adr(const StatePtr& state, const std::string& id) {
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto decision = state->adrs->get_decision(kWorkspaceId, id);
    if (!decision) return std::move(decision).error();
    return domain::to_json_direct(*decision);
  }));
}

PyObject* list_adrs(const StatePtr& state, const std::string& base_url) {
  // The base is normalized before any work, and its error is raised while the GIL is still held.
  auto base = render::normalize_public_base(base_url);
  if (!base) return map_err(base.error());
  return text_or_error(without_gil([&]() -> domain::Result<std::string> {
    auto snapshot = take_snapshot(*state, {.decisions = true});
    if (!snapshot) return std::move(snapshot).error();
    json out = json::array();
    for (const Decision& d : snapshot->decisions) out.push_back(list_entry(d, *base));
    return domain::dump_compact(out);
  }));
}

}  // namespace borvane::app::calls
