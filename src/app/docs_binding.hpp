#pragma once
// Binding a docs directory: it becomes the single source of the workspace,
// and model writes go back into its model.toml.
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "domain/error.hpp"
#include "tomlio/docs_lock.hpp"

namespace borvane::app {

// Checks and prepares the docs directory, converts legacy JSON records,
// binds the repository root as the working tree of decisions and flows, and
// reloads the whole workspace from the files. Returns the compact JSON
// {"docs":…,"rewrote_adr_json":n,"rewrote_flow_json":m}.
domain::Result<std::string> bind_docs_inner(AppState& state, const std::string& docs_dir);

// Writes the workspace into model.toml of the bound docs directory and
// remembers what it wrote.
domain::Status persist_model_toml(AppState& state);

// Refuses (Conflict) when the bound model.toml no longer holds what this
// process last read or wrote: another process or an editor changed it, and
// rewriting it from memory would drop their changes. Model write jobs call
// it, under the docs lock, before they change anything. Unbound: fine.
domain::Status check_model_unchanged(const AppState& state);

// The lock of the bound docs directory, held by every write job; nothing
// when no directory is bound (such a job writes no file of a docs tree).
domain::Result<std::optional<tomlio::DocsLock>> lock_bound_docs(const AppState& state);

}  // namespace borvane::app
