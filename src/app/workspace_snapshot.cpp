/*
 * Fills a WorkspaceSnapshot from the model, decision and flow stores of the one workspace id,
 * reading only the lists SnapshotParts asks for. take moves each successful read into its field.
 * The first failing read returns its error, and the lists after it are left unread.
 */
#include "app/workspace_snapshot.hpp"

#include <utility>

namespace borvane::app {

namespace {

// Moves a read list into `into`; the read's error otherwise.
template <class T>
domain::Status take(domain::Result<std::vector<T>> read, std::vector<T>& into) {
  if (!read) return std::move(read).error();
  into = std::move(read).value();
  return domain::ok_status();
}

}  // namespace

domain::Result<WorkspaceSnapshot> take_snapshot(const AppState& state, SnapshotParts parts) {
  WorkspaceSnapshot snapshot;
  if (parts.elements) {
    // On any failure the partly filled snapshot is dropped, so a caller gets either every asked
    // list or none.
    if (auto taken = take(state.model->list_elements(kWorkspaceId), snapshot.elements); !taken) return taken.error();
  }
  if (parts.relationships) {
    auto taken = take(state.model->list_relationships(kWorkspaceId), snapshot.relationships);
    if (!taken) return taken.error();
  }
  if (parts.decisions) {
    if (auto taken = take(state.adrs->list_decisions(kWorkspaceId), snapshot.decisions); !taken) return taken.error();
  }
  if (parts.flows) {
    if (auto taken = take(state.flows->list_flows(kWorkspaceId), snapshot.flows); !taken) return taken.error();
  }
  return snapshot;
}

}  // namespace borvane::app
