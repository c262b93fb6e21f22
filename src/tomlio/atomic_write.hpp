#pragma once
// Replacing a file atomically: write a temporary file next to it, flush it
// to stable storage, rename it over the target, flush the directory.
#include <filesystem>
#include <string_view>

#include "tomlio/results.hpp"

namespace borvane::tomlio {

// A fresh temporary name for each call: the process id, a counter and
// ".tmp" appended after the extension (model.toml -> model.toml.4242-7.tmp);
// a path without a UTF-8 extension takes "toml" first (notes ->
// notes.toml.4242-8.tmp).
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Creates missing parent directories, then replaces `path` with `bytes`.
// The temporary file is created exclusively: an entry already at its name
// (even a planted link) is removed first and never written through. Errors are the system's texts.
Status atomic_write(const std::filesystem::path& path, std::string_view bytes);

}  // namespace borvane::tomlio
