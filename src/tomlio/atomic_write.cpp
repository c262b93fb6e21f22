#include "tomlio/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "domain/utf8.hpp"
#include "fileio/file_descriptor.hpp"
#include "fileio/file_io.hpp"

namespace borvane::tomlio {
namespace fs = std::filesystem;

namespace {

// Some file systems cannot sync a directory; that is not a write failure.
bool is_unsupported_sync(int err) { return err == EINVAL || err == ENOTSUP || err == EROFS; }

// Creates the temporary file exclusively and without following a link, so a
// planted entry can never redirect the write.
Status write_temporary(const fs::path& tmp, std::string_view bytes) {
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return fileio::os_error(errno);
  fileio::FileDescriptor file(::open(tmp.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666));
  if (!file.is_open()) return fileio::os_error(errno);
  Status written = fileio::write_all(file.get(), bytes);
  if (written && ::fsync(file.get()) != 0) written = fileio::os_error(errno);
  if (file.close() != 0 && written) written = fileio::os_error(errno);
  if (!written) ::unlink(tmp.c_str());
  return written;
}

// Makes the rename itself durable.
Status sync_directory(const fs::path& dir) {
  const fileio::FileDescriptor directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.is_open()) return fileio::os_error(errno);
  const int rc = ::fsync(directory.get());
  const int err = errno;
  if (rc != 0 && !is_unsupported_sync(err)) return fileio::os_error(err);
  return domain::ok_status();
}

}  // namespace

fs::path temporary_path_for(const fs::path& path) {
  // Unique per process and per write: two processes writing the same file
  // must never share, truncate or rename each other's temporary file.
  static std::atomic<unsigned long> counter{0};
  const std::string unique = "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
  const std::string ext = path.extension().string();
  fs::path tmp = path;
  if (ext.size() <= 1 || !domain::is_valid_utf8(ext)) tmp.replace_extension(".toml");
  tmp += unique;
  return tmp;
}

Status atomic_write(const fs::path& path, std::string_view bytes) {
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    if (auto made = fileio::make_directories(parent); !made) return made;
  }
  const fs::path tmp = temporary_path_for(path);
  if (auto written = write_temporary(tmp, bytes); !written) return written;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fileio::os_error(err);
  }
  return sync_directory(parent.empty() ? fs::path(".") : parent);
}

}  // namespace borvane::tomlio
