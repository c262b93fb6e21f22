#include "flow/flow_paths.hpp"

#include <vector>

#include "domain/path_names.hpp"

namespace borvane::flow {

namespace {

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A stored path is refused with a backslash in it as well: other tools read
// it as a separator, and the git adapter does too.
bool is_stored_path_piece(std::string_view name) {
  return domain::is_plain_name(name) && name.find('\\') == std::string_view::npos;
}

}  // namespace

bool is_deletable_flow_path(std::string_view path) {
  const std::vector<std::string_view> parts = components(path);
  // An absolute path starts with an empty component and fails here too.
  for (std::string_view part : parts)
    if (!is_stored_path_piece(part)) return false;
  return parts.size() >= 3 && parts[0] == "docs" && parts[1] == "flows" && parts.back().ends_with(".toml");
}

}  // namespace borvane::flow
