#pragma once
// Brings the working tree's index in line with a commit of explicit files.
#include <git2.h>

#include <string>
#include <vector>

#include "domain/error.hpp"

namespace borvane::git {

struct CommittedFile {
  std::string path;  // as stored in the tree, pieces joined by "/"
  git_oid blob;
};

// Records the committed files in the index as `git commit -- <paths>` does.
// Without this, git would see every committed file as staged for deletion
// (or reversion) and the user's next ordinary commit would undo this one.
// Other staged changes stay as they are. A bare repository has no index.
// Fails with the library's text when the index cannot be read or written
// (for instance while a running git holds index.lock): the commit must then
// not go ahead, or HEAD would move past the index.
domain::Status record_in_index(git_repository* repo, const std::vector<CommittedFile>& files);

}  // namespace borvane::git
