#include "tomlio/docs_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "fileio/file_descriptor.hpp"
#include "fileio/file_io.hpp"

namespace borvane::tomlio {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A lock file without a readable pid (its writer died between creating it
// and writing the pid) counts as stale once it is this old.
constexpr std::chrono::seconds kUnreadableLockAge{10};

// Creates the lock file exclusively and writes our pid into it. True when
// taken; false when it already exists; an error text otherwise.
Result<bool> try_create(const fs::path& path) {
  fileio::FileDescriptor file(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file.is_open()) {
    if (errno == EEXIST) return false;
    return failure(path.string() + ": " + os_error_text(errno));
  }
  const bool written = fileio::write_all(file.get(), std::to_string(::getpid()) + "\n").ok();
  file.close();
  if (!written) {
    ::unlink(path.c_str());
    return failure(path.string() + ": could not write the lock owner");
  }
  return true;
}

struct LockOwner {
  std::optional<pid_t> pid;  // absent when the file holds no readable pid
  dev_t dev = 0;
  ino_t ino = 0;
  bool old = false;  // modified longer ago than kUnreadableLockAge
};

// Reads who holds the lock; nothing when the file is gone meanwhile.
std::optional<LockOwner> read_owner(const fs::path& path) {
  const fileio::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return std::nullopt;
  struct stat st {};
  char buffer[32] = {};
  const bool stated = ::fstat(file.get(), &st) == 0;
  const ssize_t n = ::read(file.get(), buffer, sizeof buffer - 1);
  if (!stated) return std::nullopt;
  LockOwner owner{std::nullopt, st.st_dev, st.st_ino, std::time(nullptr) - st.st_mtime > kUnreadableLockAge.count()};
  pid_t pid = 0;
  const char* end = buffer + (n > 0 ? n : 0);
  if (auto [rest, ec] = std::from_chars(buffer, end, pid); ec == std::errc() && pid > 0 && (rest == end || *rest == '\n'))
    owner.pid = pid;
  return owner;
}

// Our own pid in a lock we do not hold means a previous process with the
// same pid (a restarted container) left it: this process takes one write
// lock at a time, and releases it before the next.
bool is_stale(const LockOwner& owner) {
  if (!owner.pid) return owner.old;
  if (*owner.pid == ::getpid()) return true;
  return ::kill(*owner.pid, 0) != 0 && errno == ESRCH;
}

// Removes the stale lock, but only the very file judged stale: another
// process may have removed it and taken the lock anew in the meantime. True
// when it was removed.
bool remove_if_same(const fs::path& path, const LockOwner& owner) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_dev != owner.dev || st.st_ino != owner.ino) return false;
  return ::unlink(path.c_str()) == 0;
}

DomainError locked_by(const fs::path& path, const std::optional<LockOwner>& owner) {
  const std::string who = owner && owner->pid ? "process " + std::to_string(*owner->pid) : "another process";
  return failure("docs directory is locked by " + who + " (" + path.string() + ")");
}

}  // namespace

Result<DocsLock> DocsLock::acquire(const fs::path& docs, std::chrono::milliseconds wait) {
  const fs::path path = docs / kDocsLockName;
  const Clock::time_point deadline = Clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    auto created = try_create(path);
    if (!created) return std::move(created).error();
    if (*created) return DocsLock(path);
    const std::optional<LockOwner> owner = read_owner(path);
    // Only a stale lock actually removed is retried at once; anything else
    // (a live owner, an entry that cannot be read or removed, such as a
    // planted directory or link) waits, and fails when the wait is over.
    if (owner && is_stale(*owner) && remove_if_same(path, *owner)) continue;
    if (Clock::now() >= deadline) return locked_by(path, owner);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds{20});
  }
}

DocsLock::DocsLock(DocsLock&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

DocsLock::~DocsLock() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace borvane::tomlio
