#include "tomlio/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_descriptor.hpp"
#include "fileio/file_io.hpp"

namespace borvane::tomlio {
namespace {

DomainError not_regular(const std::filesystem::path& path) { return failure(path.string() + ": not a regular file"); }

// Reads to the end, stopping past the limit so that a file that grew after
// fstat is still refused.
Result<std::string> read_all(int fd, const std::filesystem::path& path, std::size_t size_hint,
                             std::size_t max_bytes) {
  std::string content;
  content.reserve(size_hint);
  if (auto read = fileio::read_all(fd, content, max_bytes); !read) return read.error();
  if (content.size() > max_bytes) return failure(too_large(path, max_bytes));
  return content;
}

}  // namespace

std::string too_large(const std::filesystem::path& path, std::size_t max_bytes) {
  return path.string() + ": file larger than " + std::to_string(max_bytes / (1024 * 1024)) + " MiB";
}

std::string in_file(const std::filesystem::path& shown, const std::filesystem::path& full, const std::string& text) {
  const std::string prefix = full.string() + ": ";
  if (text.starts_with(prefix)) return shown.string() + ": " + text.substr(prefix.size());
  return shown.string() + ": " + text;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fileio::os_error(errno);
  if (!S_ISREG(st.st_mode)) return not_regular(path);
  // O_NONBLOCK and O_NOFOLLOW: if the entry was swapped for a FIFO or a link
  // since lstat, the open neither waits nor follows it; fstat then decides.
  const fileio::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.is_open()) return errno == ELOOP ? not_regular(path) : fileio::os_error(errno);
  if (::fstat(file.get(), &st) != 0) return fileio::os_error(errno);
  if (!S_ISREG(st.st_mode)) return not_regular(path);
  if (static_cast<std::size_t>(st.st_size) > max_bytes) return failure(too_large(path, max_bytes));
  return read_all(file.get(), path, static_cast<std::size_t>(st.st_size), max_bytes);
}

}  // namespace borvane::tomlio
