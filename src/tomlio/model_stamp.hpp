#pragma once
// What model.toml held when this process last read or wrote it, so that a
// write can tell whether another process (or a person) changed the file
// since: rewriting it then would silently drop their edits.
#include <cstddef>
#include <filesystem>

#include "tomlio/results.hpp"

namespace borvane::tomlio {

struct ModelStamp {
  bool present = false;   // a missing model file is a state of its own
  std::size_t hash = 0;   // of the file's bytes
  bool operator==(const ModelStamp&) const = default;
};

// Reads the model file (without following a link) and stamps its bytes.
// An absent file (or one that is not a regular file, which reads as an empty
// model) stamps as not present. Errors are those of the reader.
Result<ModelStamp> stamp_model_file(const std::filesystem::path& path);

}  // namespace borvane::tomlio
