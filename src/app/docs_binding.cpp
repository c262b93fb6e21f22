#include "app/docs_binding.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/workspace_snapshot.hpp"
#include "domain/record_codec.hpp"
#include "model/memory_model_store.hpp"
#include "tomlio/docs_dir.hpp"
#include "tomlio/docs_lock.hpp"
#include "tomlio/file_read.hpp"
#include "tomlio/legacy.hpp"
#include "tomlio/model_stamp.hpp"
#include "tomlio/record_files.hpp"

namespace borvane::app {

namespace fs = std::filesystem;
using domain::DomainError;
using domain::Result;
using domain::Status;

namespace {

// The model file's name in the docs directory.
constexpr const char* kModelFile = "model.toml";

// A reader's or the system's error about `file`, told with its path relative
// to the docs directory ("adr/x.toml: Encountered invalid utf-8 ...").
DomainError file_error(const fs::path& docs, const fs::path& file, const std::string& text) {
  return DomainError::other(tomlio::in_file(file.lexically_relative(docs), file, text));
}

// Checks the path, creates its layout, and returns its canonical form.
Result<fs::path> prepare_layout(const std::string& docs_dir) {
  if (auto ok = tomlio::validate_docs_dir(docs_dir); !ok) return std::move(ok).error();
  if (auto ok = tomlio::ensure_docs_layout(docs_dir); !ok) return std::move(ok).error();
  std::error_code ec;
  fs::path docs = fs::canonical(docs_dir, ec);
  if (ec) return DomainError::other("docs_dir canonicalize failed for " + docs_dir + ": " + ec.message());
  return docs;
}

struct Prepared {
  fs::path docs;       // canonical docs directory
  fs::path repo_root;  // where decision and flow files are written
  std::size_t rewrote_adrs = 0;
  std::size_t rewrote_flows = 0;
};

// Converts legacy files and derives the repository root; run under the
// docs directory's lock, since the conversion writes files.
Result<Prepared> convert_and_find_root(const fs::path& docs) {
  Prepared p;
  p.docs = docs;
  auto adrs = tomlio::rewrite_legacy_adrs(p.docs);
  if (!adrs) return std::move(adrs).error();
  auto flows = tomlio::rewrite_legacy_flows(p.docs);
  if (!flows) return std::move(flows).error();
  p.rewrote_adrs = *adrs;
  p.rewrote_flows = *flows;
  std::error_code ec;
  fs::path root = tomlio::repo_root_from_docs(p.docs);
  fs::path canonical_root = fs::canonical(root, ec);
  p.repo_root = ec ? root : canonical_root;
  if (p.repo_root.empty()) return DomainError::other("cannot derive repo root from docs_dir " + p.docs.string());
  return p;
}

// Reads model.toml into a scratch store first, so that a file that does not
// load (a syntax error, a relationship whose end is missing) fails the
// binding before anything bound or loaded earlier is touched. Otherwise the
// next model write would replace the file with whatever had loaded so far.
// Returns the stamp of the file as it was read.
Result<tomlio::ModelStamp> load_model(const fs::path& docs, model::MemoryModelStore& scratch) {
  const fs::path path = docs / kModelFile;
  auto file = tomlio::read_model_toml(path);
  if (!file) return file_error(docs, path, file.error().text);
  auto stamp = tomlio::stamp_model_file(path);
  if (!stamp) return file_error(docs, path, stamp.error().text);
  for (domain::Element& e : file->elements) {
    e.workspace_id = kWorkspaceId;
    if (auto stored = scratch.upsert_element(std::move(e)); !stored) return std::move(stored).error();
  }
  for (domain::Relationship& r : file->relationships) {
    r.workspace_id = kWorkspaceId;
    if (auto stored = scratch.upsert_relationship(std::move(r)); !stored) return std::move(stored).error();
  }
  return *stamp;
}

Status copy_model(const model::MemoryModelStore& from, model::MemoryModelStore& to) {
  auto elements = from.list_elements(kWorkspaceId);
  auto relationships = from.list_relationships(kWorkspaceId);
  if (!elements) return std::move(elements).error();
  if (!relationships) return std::move(relationships).error();
  for (domain::Element& e : *elements)
    if (auto stored = to.upsert_element(std::move(e)); !stored) return std::move(stored).error();
  for (domain::Relationship& r : *relationships)
    if (auto stored = to.upsert_relationship(std::move(r)); !stored) return std::move(stored).error();
  return domain::ok_status();
}

// The record files of `dir` (regular files with the extension "toml"), in
// name order. Links, FIFOs and other special entries are skipped: a cloned
// repository can carry them, and opening a FIFO would block the binding.
Result<std::vector<fs::path>> record_files(const fs::path& docs, const char* sub_dir) {
  const fs::path dir = docs / sub_dir;
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  fs::directory_iterator it(dir, ec);
  if (ec) return file_error(docs, dir, ec.message());
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return file_error(docs, dir, ec.message());
    const fs::path& path = it->path();
    if (path.extension() != ".toml") continue;
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    files.push_back(path);
  }
  if (ec) return file_error(docs, dir, ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

Status load_decisions(AppState& state, const fs::path& docs) {
  auto files = record_files(docs, "adr");
  if (!files) return std::move(files).error();
  for (const fs::path& path : *files) {
    auto decision = tomlio::read_adr_toml(path);
    if (!decision) return file_error(docs, path, decision.error().text);
    decision->workspace_id = kWorkspaceId;
    if (auto stored = state.adrs->import_from_disk(std::move(decision).value()); !stored)
      return std::move(stored).error();
  }
  return domain::ok_status();
}

Status load_flows(AppState& state, const fs::path& docs) {
  auto files = record_files(docs, "flows");
  if (!files) return std::move(files).error();
  for (const fs::path& path : *files) {
    auto flow = tomlio::read_flow_toml(path);
    if (!flow) return file_error(docs, path, flow.error().text);
    flow->workspace_id = kWorkspaceId;
    if (auto stored = state.flows->import_from_disk(std::move(flow).value()); !stored)
      return std::move(stored).error();
  }
  return domain::ok_status();
}

std::string binding_result(const Prepared& p) {
  nlohmann::ordered_json out;
  out["docs"] = p.docs.string();
  out["rewrote_adr_json"] = p.rewrote_adrs;
  out["rewrote_flow_json"] = p.rewrote_flows;
  return domain::dump_compact(out);
}

}  // namespace

Result<std::string> bind_docs_inner(AppState& state, const std::string& docs_dir) {
  auto docs = prepare_layout(docs_dir);
  if (!docs) return std::move(docs).error();
  // Held until the workspace is loaded: another process bound to the same
  // tree must not write while its files are converted and read.
  auto lock = tomlio::DocsLock::acquire(*docs);
  if (!lock) return std::move(lock).error();
  auto prepared = convert_and_find_root(*docs);
  if (!prepared) return std::move(prepared).error();
  model::MemoryModelStore scratch;
  auto stamp = load_model(prepared->docs, scratch);
  if (!stamp) return std::move(stamp).error();

  state.adrs->bind_worktree(kWorkspaceId, prepared->repo_root);
  state.flows->bind_worktree(kWorkspaceId, prepared->repo_root);
  state.set_docs_dir(prepared->docs, *stamp);

  state.model->clear_workspace(kWorkspaceId);
  state.adrs->clear_workspace(kWorkspaceId);
  state.flows->clear_workspace(kWorkspaceId);
  if (Status s = copy_model(scratch, *state.model); !s) return std::move(s).error();
  if (Status s = load_decisions(state, prepared->docs); !s) return std::move(s).error();
  if (Status s = load_flows(state, prepared->docs); !s) return std::move(s).error();
  return binding_result(*prepared);
}

Status check_model_unchanged(const AppState& state) {
  auto docs = state.docs_dir();
  if (!docs) return domain::ok_status();  // the write fails later, as unbound
  const fs::path path = *docs / kModelFile;
  auto stamp = tomlio::stamp_model_file(path);
  if (!stamp) return file_error(*docs, path, stamp.error().text);
  if (*stamp == state.last_model_stamp()) return domain::ok_status();
  return DomainError::conflict(
      "model.toml changed on disk since this process last read or wrote it (another process or an editor wrote "
      "it); the write was refused so as not to overwrite those changes: call bind_docs to reload, then retry");
}

Status persist_model_toml(AppState& state) {
  auto docs = state.docs_dir();
  if (!docs) return DomainError::other("sidecar has no docs bind (call bind_docs)");
  auto snapshot = take_snapshot(state, {.elements = true, .relationships = true});
  if (!snapshot) return std::move(snapshot).error();
  tomlio::ModelFile file{kWorkspaceId, std::move(snapshot->elements), std::move(snapshot->relationships)};
  const fs::path path = *docs / kModelFile;
  auto written = tomlio::write_model_toml(path, file);
  // Under the docs lock nobody else writes the file: whatever it holds now
  // (the new text, or the old one when the write failed before its rename)
  // is what this process last wrote or read.
  auto stamp = tomlio::stamp_model_file(path);
  if (stamp) state.set_model_stamp(*stamp);
  if (!written) return std::move(written).error();
  if (!stamp) return file_error(*docs, path, stamp.error().text);
  return domain::ok_status();
}

Result<std::optional<tomlio::DocsLock>> lock_bound_docs(const AppState& state) {
  auto docs = state.docs_dir();
  if (!docs) return std::optional<tomlio::DocsLock>();
  auto lock = tomlio::DocsLock::acquire(*docs);
  if (!lock) return std::move(lock).error();
  return std::optional<tomlio::DocsLock>(std::move(lock).value());
}

}  // namespace borvane::app
