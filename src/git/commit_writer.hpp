#pragma once
// Writes the adapter's commits: one fixed identity, the current local time,
// and a reference update that is refused when the reference has moved.
#include <git2.h>

#include <functional>
#include <optional>
#include <string>

#include "domain/error.hpp"

namespace borvane::git {

// Author and committer of every commit the adapter writes.
inline constexpr const char* kSignatureName = "borvane-c4-git";
inline constexpr const char* kSignatureEmail = "borvane-c4-git@localhost";

// Writes a commit of `tree` on `parent` (none for a root commit) and moves
// `update_ref` to it, following a symbolic reference to the branch it names.
// The update is refused when the reference no longer has the value the parent
// implies: the parent's id, or no value at all for a root commit. Without an
// `update_ref` only the commit object is written. Failures carry the
// library's error text.
domain::Result<git_oid> write_commit(git_repository* repo, const char* update_ref, const git_oid& tree,
                                     const std::optional<git_oid>& parent, const std::string& message);

// Brings the working tree's index in line with the commit being written.
using IndexStep = std::function<domain::Status(git_repository*)>;

// The last steps of a commit on HEAD, in crash-safe order: the commit
// object, then the index (written through index.lock, as git does), and only
// then the branch HEAD names. A process killed between two steps leaves the
// index at most one commit ahead of HEAD (the files staged, not committed),
// never behind it, so the user's next ordinary commit cannot undo this one.
// Returns the commit id as hexadecimal text, or "commit: " and the error.
domain::Result<std::string> commit_to_head(git_repository* repo, const git_oid& tree,
                                           const std::optional<git_oid>& parent, const std::string& message,
                                           const IndexStep& stage);

// 40 lower-case hexadecimal characters.
std::string to_hex(const git_oid& id);

}  // namespace borvane::git
