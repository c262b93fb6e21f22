#pragma once
// An exclusive lock on a docs directory, shared by every process bound to
// it: the file `.borvane-c4.lock` in the docs directory, created exclusively
// (as git creates its `.lock` files) and holding the owner's process id.
// Each write job holds it while it reads, writes and commits, so two
// processes never interleave their writes to the same tree.
#include <chrono>
#include <filesystem>

#include "tomlio/results.hpp"

namespace borvane::tomlio {

inline constexpr const char* kDocsLockName = ".borvane-c4.lock";
// How long a writer waits for another live process to finish its write.
inline constexpr std::chrono::milliseconds kDocsLockWait{30000};

class DocsLock {
 public:
  // Takes the lock of `docs`, waiting up to `wait` while another live
  // process holds it. A lock file left behind by a process that is gone (its
  // pid no longer runs, or is this process's own pid) is removed and taken
  // over. Errors: "{docs}/.borvane-c4.lock: " + the system's text, or
  // "docs directory is locked by process N ({lock path})" after the wait.
  static Result<DocsLock> acquire(const std::filesystem::path& docs,
                                  std::chrono::milliseconds wait = kDocsLockWait);

  DocsLock(DocsLock&& other) noexcept;
  DocsLock& operator=(DocsLock&&) = delete;
  DocsLock(const DocsLock&) = delete;
  DocsLock& operator=(const DocsLock&) = delete;
  // Removes the lock file, on every path out of the write job.
  ~DocsLock();

 private:
  explicit DocsLock(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from
};

}  // namespace borvane::tomlio
