#pragma once
// What the decision and flow services share: their records of every
// workspace, the working tree each workspace writes to, and the sequence of
// a write (file, commit, memory).
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/service_ports.hpp"

namespace borvane::domain {

// "<dir>/<id>.toml" for an id of the record pattern (no "/", no leading
// "."), so that the file can never land outside `dir`; otherwise
// "<noun> id must match [A-Za-z0-9][A-Za-z0-9_.-]*".
Result<std::filesystem::path> record_file_path(std::string_view dir, const std::string& id, std::string_view noun);

template <class Record>
class WorkspaceRecords {
 public:
  // `kind` names the records in the error of a workspace without a working
  // tree ("ADR", "Flow").
  explicit WorkspaceRecords(std::string kind) : kind_(std::move(kind)) {}

  std::optional<Record> find(const std::string& workspace_id, const std::string& id) const {
    std::lock_guard lock(records_mutex_);
    auto it = records_.find({workspace_id, id});
    if (it == records_.end()) return std::nullopt;
    return it->second;
  }

  // Sorted by id in ascending byte order: the map is ordered by (workspace,
  // id) with std::string's comparison, which compares bytes as unsigned, so
  // a workspace's records are contiguous and in byte order of their ids.
  std::vector<Record> list(const std::string& workspace_id) const {
    std::vector<Record> out;
    std::lock_guard lock(records_mutex_);
    for (auto it = records_.lower_bound({workspace_id, std::string()});
         it != records_.end() && it->first.first == workspace_id; ++it)
      out.push_back(it->second);
    return out;
  }

  void store(const Record& record) {
    std::lock_guard lock(records_mutex_);
    records_.insert_or_assign({record.workspace_id, record.id}, record);
  }

  void erase(const std::string& workspace_id, const std::string& id) {
    std::lock_guard lock(records_mutex_);
    records_.erase({workspace_id, id});
  }

  void clear_workspace(const std::string& workspace_id) {
    std::lock_guard lock(records_mutex_);
    std::erase_if(records_, [&](const auto& kv) { return kv.first.first == workspace_id; });
  }

  void bind_worktree(const std::string& workspace_id, std::filesystem::path path) {
    std::lock_guard lock(worktrees_mutex_);
    worktrees_[workspace_id] = std::move(path);
  }

  Result<std::filesystem::path> worktree(const std::string& workspace_id) const {
    std::lock_guard lock(worktrees_mutex_);
    auto it = worktrees_.find(workspace_id);
    if (it == worktrees_.end()) {
      return DomainError::validation("workspace " + workspace_id + " has no bound worktree (checkout required for " +
                                     kind_ + ")");
    }
    return it->second;
  }

  // Writes the record to `relative` in the working tree `tree` with
  // `write_file` (which creates missing directories), commits that file
  // with `message` when asked, and only then stores the record with the new
  // commit id. A failure after the write leaves the file on disk and the
  // previous record in memory. The file carries the commit id the record
  // came with: the new commit's id is known only after the file is committed.
  template <class WriteFile>
  Result<Stored<Record>> write_commit_store(GitPort& git, const std::filesystem::path& tree,
                                            const std::filesystem::path& relative, Record record,
                                            WriteFile write_file, const std::string& message, bool commit) {
    if (auto written = write_file(tree / relative, record); !written) return written.error();
    std::optional<std::string> commit_id;
    if (commit) {
      auto id = git.commit(tree, message, {relative});
      if (!id) return id.error();
      commit_id = std::move(*id);
    }
    record.git_commit_id = commit_id;
    store(record);
    return Stored<Record>{std::move(record), std::move(commit_id)};
  }

 private:
  std::string kind_;
  mutable std::mutex records_mutex_;
  std::map<std::pair<std::string, std::string>, Record> records_;
  mutable std::mutex worktrees_mutex_;
  std::map<std::string, std::filesystem::path> worktrees_;
};

}  // namespace borvane::domain
