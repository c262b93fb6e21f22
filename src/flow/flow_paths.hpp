#pragma once
// Which stored flow paths the service may delete.
#include <string_view>

namespace borvane::flow {

// Whether a stored record's path may be deleted: relative, every component a
// plain name (not empty, ".", "..", ".git" in any case, no backslash or NUL),
// under docs/flows/ and ending in ".toml". A record loaded from a hand-written
// file keeps whatever path that file names, and deleting the flow must never
// reach another file of the machine or of git's metadata.
bool is_deletable_flow_path(std::string_view path);

}  // namespace borvane::flow
