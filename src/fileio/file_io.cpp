/*
 * Wraps POSIX open, read and write in retry loops and owned descriptors, turning each errno into a
 * DomainError with only the system's text.
 */
#include "fileio/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "fileio/file_descriptor.hpp"

namespace borvane::fileio {

std::string os_error_text(int errnum) { return std::generic_category().message(errnum); }

domain::DomainError os_error(int errnum) { return domain::DomainError::other(os_error_text(errnum)); }

domain::Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal before any byte moved retries the same slice; a short write advances past what was
    // written and loops for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return domain::ok_status();
}

domain::Status read_all(int fd, std::string& into, std::size_t stop_after) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    if (n == 0) return domain::ok_status();
    into.append(buffer, static_cast<std::size_t>(n));
    // The check follows the append, so the string can pass stop_after by up to one buffer: with
    // stop_after 10, a 64 KiB first read keeps all 64 KiB.
    if (into.size() > stop_after) return domain::ok_status();
  }
}

domain::Result<std::string> read_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) return os_error(errno);
  std::string contents;
  if (auto read = read_all(fd.get(), contents); !read) return read.error();
  return contents;
}

domain::Status write_file(const std::filesystem::path& path, std::string_view contents) {
  // A bare file name has no parent, so no directory is made for it.
  if (path.has_parent_path()) {
    if (auto made = make_directories(path.parent_path()); !made) return made;
  }
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.is_open()) return os_error(errno);
  if (auto written = write_all(fd.get(), contents); !written) return written;
  // Closed explicitly so that a late write error is reported; the destructor would ignore it.
  if (fd.close() != 0) return os_error(errno);
  return domain::ok_status();
}

domain::Status make_directories(const std::filesystem::path& path) {
  std::error_code error;
  // This overload reports failure through `error` instead of throwing; an existing directory is
  // not an error.
  std::filesystem::create_directories(path, error);
  if (error) return domain::DomainError::other(error.message());
  return domain::ok_status();
}

}  // namespace borvane::fileio
