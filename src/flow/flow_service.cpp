#include "flow/flow_service.hpp"

#include <system_error>

#include "flow/flow_paths.hpp"
#include "tomlio/record_files.hpp"

namespace borvane::flow {

namespace fs = std::filesystem;
using domain::DomainError;

FlowService::FlowService(std::shared_ptr<domain::GitPort> git, std::shared_ptr<domain::ElementExistsPort> exists)
    : git_(std::move(git)), exists_(std::move(exists)) {}

Result<Flow> FlowService::get_flow(const std::string& workspace_id, const std::string& id) const {
  auto found = records_.find(workspace_id, id);
  if (!found) return DomainError::not_found("flow " + id);
  return std::move(*found);
}

Result<std::vector<Flow>> FlowService::list_flows(const std::string& workspace_id) const {
  return records_.list(workspace_id);
}

Result<Stored<Flow>> FlowService::upsert_flow(Flow flow, bool commit) {
  if (auto valid = validate_refs(flow); !valid) return valid.error();
  auto tree = worktree(flow.workspace_id);
  if (!tree) return tree.error();
  auto relative = domain::record_file_path("docs/flows", flow.id, "flow");
  if (!relative) return relative.error();
  flow.path = relative->string();
  const std::string message = "flow: " + flow.id + " " + flow.title;
  return records_.write_commit_store(*git_, *tree, *relative, std::move(flow), tomlio::write_flow_toml, message,
                                     commit);
}

Status FlowService::delete_flow(const std::string& workspace_id, const std::string& id, bool commit) {
  auto flow = get_flow(workspace_id, id);
  if (!flow) return flow.error();
  auto tree = worktree(workspace_id);
  if (!tree) return tree.error();
  // The stored path, not one recomputed from the id: a flow loaded from disk
  // lives where its file said. A path that is not a safe one under
  // docs/flows is treated as a file that is already gone.
  if (is_deletable_flow_path(flow->path)) {
    const fs::path file = *tree / flow->path;
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
      fs::remove(file, error);
      if (error) return DomainError::other(error.message());
    }
    if (commit) {
      // Recorded when HEAD tracks the path; a flow that was never committed
      // has nothing to record, and either way the deletion stands.
      (void)git_->commit_removal(*tree, "flow: delete " + id, {flow->path});
    }
  }
  records_.erase(workspace_id, id);
  return domain::ok_status();
}

void FlowService::bind_worktree(const std::string& workspace_id, std::filesystem::path path) {
  records_.bind_worktree(workspace_id, std::move(path));
}

Result<fs::path> FlowService::worktree(const std::string& workspace_id) const {
  return records_.worktree(workspace_id);
}

void FlowService::clear_workspace(const std::string& workspace_id) { records_.clear_workspace(workspace_id); }

Status FlowService::validate_refs(const Flow& flow) const {
  if (auto shape = Flow::validate_shape(flow); !shape) return shape;
  if (flow.scope_element_id && !flow.scope_element_id->empty() && !element_exists(flow, *flow.scope_element_id)) {
    return DomainError::validation("flow scope_element_id '" + *flow.scope_element_id + "' does not exist");
  }
  for (const domain::FlowStep& step : flow.steps) {
    for (const std::string* end : {&step.from_id, &step.to_id}) {
      if (!element_exists(flow, *end)) {
        return DomainError::validation("flow step references missing element '" + *end + "'");
      }
    }
  }
  // Anchors' adr_id and related_adrs are not checked: decisions and flows
  // may be written in either order.
  for (const domain::FlowAnchor& anchor : flow.anchors) {
    if (anchor.element_id && !anchor.element_id->empty() && !element_exists(flow, *anchor.element_id)) {
      return DomainError::validation("flow anchor element_id '" + *anchor.element_id + "' does not exist");
    }
  }
  return domain::ok_status();
}

Result<Stored<Flow>> FlowService::import_from_disk(Flow flow) {
  if (auto valid = validate_refs(flow); !valid) return valid.error();
  records_.store(flow);
  return Stored<Flow>{std::move(flow), std::nullopt};
}

bool FlowService::element_exists(const Flow& flow, const std::string& element_id) const {
  return exists_->element_exists(flow.workspace_id, element_id);
}

}  // namespace borvane::flow
