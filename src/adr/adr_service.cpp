/*
 * Keeps the decision records of each workspace and guards their status workflow. upsert_decision
 * may change a record's content but never moves it out of a process status. set_decision_status is
 * the only path into a process status, and it fills in the reason or superseded_by_id on the way.
 * Both run validate_document and then persist, which checks the scope element, derives the record
 * file path, refuses to overwrite an unloaded file that is in a process status, and hands the
 * record to records_ for writing, committing and storing. import_from_disk only validates and
 * stores.
 */
#include "adr/adr_service.hpp"

#include <system_error>

#include "domain/text.hpp"
#include "domain/workspace_records.hpp"
#include "tomlio/record_files.hpp"

namespace borvane::adr {

namespace fs = std::filesystem;
using domain::DecisionStatus;
using domain::DomainError;

namespace {

// A record in a process status keeps it against upserts: only the guarded
// status call may move it.
Status check_process_status_kept(const std::string& id, DecisionStatus current, DecisionStatus wanted) {
  // Passes when the current status is not a process status or is unchanged. For example, current
  // accepted with wanted accepted passes, but current rejected with wanted accepted fails, so even
  // a move between two process statuses is refused here.
  if (!current.is_process_status() || current == wanted) return domain::ok_status();
  return DomainError::validation("ADR '" + id + "' is in process status '" + std::string(current.text()) +
                                 "'; use set_adr_status to change status (cannot set '" +
                                 std::string(wanted.text()) + "')");
}

// docs/adr/<id>.toml. Only an id of the record pattern is turned into a
// path, so the file stays inside docs/adr even when persist is reached
// without the full record rules.
Result<fs::path> record_path(const std::string& id) { return domain::record_file_path("docs/adr", id, "decision"); }

// Applies the status arguments of set_decision_status to the record.
Status apply_status(Decision& d, DecisionStatus status, const std::optional<std::string>& reason,
                    const std::optional<std::string>& superseded_by_id) {
  // The status is assigned before the checks below; on a check failure the error goes back to
  // set_decision_status, which returns before persist, so nothing is written.
  d.status = status;
  switch (status) {
    case DecisionStatus::Rejected: {
      if (!reason || domain::is_blank(*reason)) return DomainError::validation("reason required when status=rejected");
      const std::string_view trimmed = domain::trim(*reason);
      // The length is measured after trimming, so surrounding whitespace does not count toward
      // kReasonMaxBytes.
      if (trimmed.size() > kReasonMaxBytes) return DomainError::validation("reason max 2000 chars");
      d.reason = std::string(trimmed);
      break;
    }
    case DecisionStatus::Superseded:
      if (!superseded_by_id || domain::is_blank(*superseded_by_id)) {
        return DomainError::validation("superseded_by_id required when status=superseded");
      }
      // The reason is left untouched here, so a rejected record that is later superseded keeps its
      // rejection reason.
      d.superseded_by_id = std::string(domain::trim(*superseded_by_id));
      break;
    // set_decision_status filters out non-process statuses first, so only accepted and deprecated
    // reach this branch from there; superseded_by_id is not cleared.
    default:  // accepted, deprecated: a rejection reason no longer applies
      d.reason.reset();
      break;
  }
  return domain::ok_status();
}

}  // namespace

AdrService::AdrService(std::shared_ptr<domain::GitPort> git, std::shared_ptr<domain::ElementExistsPort> exists)
    : git_(std::move(git)), exists_(std::move(exists)) {}

Result<Decision> AdrService::get_decision(const std::string& workspace_id, const std::string& id) const {
  auto found = records_.find(workspace_id, id);
  if (!found) return DomainError::not_found("decision " + id);
  return std::move(*found);
}

Result<std::vector<Decision>> AdrService::list_decisions(const std::string& workspace_id) const {
  return records_.list(workspace_id);
}

Result<Stored<Decision>> AdrService::upsert_decision(Decision decision, bool commit) {
  // Only memory is consulted here; a record file that was never loaded is checked later in persist
  // by check_unloaded_file.
  const std::optional<Decision> current = records_.find(decision.workspace_id, decision.id);
  if (current) {
    if (auto kept = check_process_status_kept(decision.id, current->status, decision.status); !kept) {
      return kept.error();
    }
  }
  // A record already in a process status gets past the check above only with the same status, so
  // it is validated in the same mode as set_decision_status and import_from_disk use.
  const bool agent_mode = !current || !current->status.is_process_status();
  if (auto valid = validate_document(decision, agent_mode); !valid) return valid.error();
  return persist(std::move(decision), commit);
}

Result<Stored<Decision>> AdrService::set_decision_status(const std::string& workspace_id, const std::string& id,
                                                         DecisionStatus status, std::optional<std::string> reason,
                                                         std::optional<std::string> superseded_by_id, bool commit) {
  // Agent statuses are refused before the lookup, so an unknown id with an agent status reports
  // this error rather than not found.
  if (!status.is_process_status()) {
    return DomainError::validation(
        "set_adr_status is for process statuses only (accepted|rejected|deprecated|superseded)");
  }
  auto record = get_decision(workspace_id, id);
  if (!record) return record.error();
  if (auto applied = apply_status(*record, status, reason, superseded_by_id); !applied) return applied.error();
  if (auto valid = validate_document(*record, false); !valid) return valid.error();
  return persist(std::move(*record), commit);
}

void AdrService::bind_worktree(const std::string& workspace_id, std::filesystem::path path) {
  records_.bind_worktree(workspace_id, std::move(path));
}

void AdrService::clear_workspace(const std::string& workspace_id) { records_.clear_workspace(workspace_id); }

Result<Stored<Decision>> AdrService::import_from_disk(Decision decision) {
  if (auto valid = validate_document(decision, false); !valid) return valid.error();
  records_.store(decision);
  // Nothing was written, so there is no commit id.
  return Stored<Decision>{std::move(decision), std::nullopt};
}

Result<Stored<Decision>> AdrService::persist(Decision decision, bool commit) {
  // The order matters: the scope element is checked first so a missing element writes nothing,
  // record_path refuses ids outside the record pattern, and the path is stored on the record
  // before writing so the file and memory carry it.
  if (auto scope = check_scope_element(decision); !scope) return scope.error();
  auto tree = records_.worktree(decision.workspace_id);
  if (!tree) return tree.error();
  auto relative = record_path(decision.id);
  if (!relative) return relative.error();
  decision.path = relative->string();
  if (auto unloaded = check_unloaded_file(decision, *tree / *relative); !unloaded) return unloaded.error();
  // For example, id X and title T give the message "adr: X T".
  const std::string message = "adr: " + decision.id + " " + decision.title;
  return records_.write_commit_store(*git_, *tree, *relative, std::move(decision), tomlio::write_adr_toml, message,
                                     commit);
}

Status AdrService::check_scope_element(const Decision& decision) const {
  // An absent or empty scope element skips the exists port entirely.
  if (!decision.scope_element_id || decision.scope_element_id->empty()) return domain::ok_status();
  if (exists_->element_exists(decision.workspace_id, *decision.scope_element_id)) return domain::ok_status();
  return DomainError::validation("ADR scope_element_id '" + *decision.scope_element_id +
                                 "' does not exist in workspace '" + decision.workspace_id + "'");
}

// A record file on disk that was never loaded (a binding that stopped early)
// still holds its status: an upsert must not replace an accepted decision by
// a draft just because memory does not know it. A file that does not read
// as a record is replaced as before.
Status AdrService::check_unloaded_file(const Decision& decision, const fs::path& file) const {
  // A record known in memory was already checked by upsert_decision, so the disk is not read
  // again.
  if (records_.find(decision.workspace_id, decision.id)) return domain::ok_status();
  std::error_code error;
  // symlink_status counts a dangling symlink as present; an error from the lookup is treated as no
  // file.
  if (!fs::exists(fs::symlink_status(file, error))) return domain::ok_status();
  auto on_disk = tomlio::read_adr_toml(file);
  // An unreadable or unparsable file gives no status to keep.
  if (!on_disk) return domain::ok_status();
  return check_process_status_kept(decision.id, on_disk->status, decision.status);
}

}  // namespace borvane::adr
