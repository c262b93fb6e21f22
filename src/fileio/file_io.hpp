#pragma once
// The one layer of POSIX file I/O: whole reads and writes on descriptors,
// whole-file reads and writes on paths. Failures carry the system's error
// text alone; callers add the context (which file, which step).
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "domain/error.hpp"

namespace borvane::fileio {

// The operating system's standard text for an errno value, e.g.
// "No such file or directory".
std::string os_error_text(int errnum);

// The same text as an error of kind Other.
domain::DomainError os_error(int errnum);

// Writes all of `bytes`, retrying interrupted and partial writes.
domain::Status write_all(int fd, std::string_view bytes);

// Appends what the descriptor holds to `into` until the end of the file,
// or as soon as `into` holds more than `stop_after` bytes (so that a caller
// with a size limit sees the excess without reading a huge file whole).
domain::Status read_all(int fd, std::string& into,
                        std::size_t stop_after = std::numeric_limits<std::size_t>::max());

domain::Result<std::string> read_file(const std::filesystem::path& path);

// Creates the parent directories, then creates or truncates the file (mode
// 0666 before the umask) and writes all of `contents`.
domain::Status write_file(const std::filesystem::path& path, std::string_view contents);

domain::Status make_directories(const std::filesystem::path& path);

}  // namespace borvane::fileio
