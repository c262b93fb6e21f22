#include "git/commit_writer.hpp"

#include <git2/sys/commit.h>

#include <ctime>

#include "git/crash_point.hpp"
#include "git/libgit2_handle.hpp"

namespace borvane::git {

using domain::DomainError;

namespace {

// Minutes east of UTC at `now`, or 0 (UTC) when the local zone is unknown.
int local_utc_offset_minutes(std::time_t now) {
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

domain::Result<SignatureHandle> make_signature() {
  const std::time_t now = std::time(nullptr);
  git_signature* raw = nullptr;
  if (git_signature_new(&raw, kSignatureName, kSignatureEmail, static_cast<git_time_t>(now),
                        local_utc_offset_minutes(now)) < 0) {
    return DomainError::other(last_git_error());
  }
  return SignatureHandle(raw);
}

}  // namespace

domain::Result<git_oid> write_commit(git_repository* repo, const char* update_ref, const git_oid& tree,
                                     const std::optional<git_oid>& parent, const std::string& message) {
  auto signature = make_signature();
  if (!signature) return signature.error();
  const git_oid* parents[] = {parent ? &*parent : nullptr};
  git_oid id;
  // libgit2 compares the reference with the first parent under the
  // reference's lock and refuses the update when they differ.
  if (git_commit_create_from_ids(&id, repo, update_ref, signature->get(), signature->get(), nullptr,
                                 message.c_str(), &tree, parent ? 1 : 0, parents) < 0) {
    return DomainError::other(last_git_error());
  }
  return id;
}

namespace {

std::string first_line(const std::string& message) { return message.substr(0, message.find('\n')); }

// The reference a commit on HEAD moves: the branch HEAD names, or HEAD itself
// when it is detached.
domain::Result<std::string> head_target(git_repository* repo) {
  git_reference* raw = nullptr;
  if (git_reference_lookup(&raw, repo, "HEAD") < 0) return DomainError::other(last_git_error());
  const ReferenceHandle head(raw);
  if (git_reference_type(raw) == GIT_REFERENCE_SYMBOLIC) return std::string(git_reference_symbolic_target(raw));
  return std::string("HEAD");
}

// True when HEAD still stands where the commit was built: on `parent`, or
// unborn for a root commit.
bool head_is_at(git_repository* repo, const std::optional<git_oid>& parent) {
  git_oid current;
  if (git_reference_name_to_id(&current, repo, "HEAD") < 0) return !parent;
  return parent && git_oid_equal(&current, &*parent);
}

// Moves HEAD's branch from `parent` to `commit`. The library compares the old
// value under the reference's lock, so a branch moved by another writer in
// the meantime is never overwritten.
domain::Status move_head(git_repository* repo, const git_oid& commit, const std::optional<git_oid>& parent,
                         const std::string& message) {
  auto target = head_target(repo);
  if (!target) return target.error();
  const std::string log = (parent ? "commit: " : "commit (initial): ") + first_line(message);
  git_reference* raw = nullptr;
  const int rc = parent ? git_reference_create_matching(&raw, repo, target->c_str(), &commit, 1, &*parent, log.c_str())
                        : git_reference_create(&raw, repo, target->c_str(), &commit, 0, log.c_str());
  if (rc < 0) return DomainError::other(last_git_error());
  const ReferenceHandle moved(raw);
  return domain::ok_status();
}

DomainError commit_failure(const std::string& text) { return DomainError::other("commit: " + text); }

}  // namespace

domain::Result<std::string> commit_to_head(git_repository* repo, const git_oid& tree,
                                           const std::optional<git_oid>& parent, const std::string& message,
                                           const IndexStep& stage) {
  auto id = write_commit(repo, nullptr, tree, parent, message);
  if (!id) return commit_failure(id.error().text);
  // Checked before the index is touched, so that a commit that is refused
  // anyway stages nothing; move_head checks again under the lock.
  if (!head_is_at(repo, parent)) return commit_failure("HEAD moved while the commit was being written");
  crash_point(kCrashBeforeIndex);
  if (auto staged = stage(repo); !staged) return commit_failure(staged.error().text);
  crash_point(kCrashBeforeRef);
  if (auto moved = move_head(repo, *id, parent, message); !moved) return commit_failure(moved.error().text);
  crash_point(kCrashAfterRef);
  return to_hex(*id);
}

std::string to_hex(const git_oid& id) {
  char hex[GIT_OID_HEXSZ];
  git_oid_fmt(hex, &id);
  return std::string(hex, GIT_OID_HEXSZ);
}

}  // namespace borvane::git
