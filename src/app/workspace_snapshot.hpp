#pragma once
// The lists a call reads from the stores of the one workspace, taken in one
// go: each call names the lists it needs, and the first list that cannot
// be read gives the error.
#include <vector>

#include "app/app_state.hpp"
#include "domain/error.hpp"
#include "domain/flow.hpp"
#include "validate/validate_model.hpp"

namespace borvane::app {

// Which lists to read; the others stay empty.
struct SnapshotParts {
  bool elements = false;
  bool relationships = false;
  bool decisions = false;
  bool flows = false;
};

inline constexpr SnapshotParts kModelParts{.elements = true, .relationships = true, .decisions = true};

// The elements, relationships and decisions (as the workspace checks take
// them) and the flows, each in the store's order (by id).
struct WorkspaceSnapshot : validate::ModelSnapshot {
  std::vector<domain::Flow> flows;
};

// Reads the asked lists in the order elements, relationships, decisions,
// flows.
domain::Result<WorkspaceSnapshot> take_snapshot(const AppState& state, SnapshotParts parts);

}  // namespace borvane::app
