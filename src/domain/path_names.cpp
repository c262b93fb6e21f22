/*
 * Checks one path piece at a time, with .git matched by comparing ASCII-lowered bytes.
 */
#include "domain/path_names.hpp"

namespace borvane::domain {

bool is_dot_git(std::string_view name) {
  constexpr std::string_view kDotGit = ".git";
  if (name.size() != kDotGit.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kDotGit[i]) return false;
  }
  return true;
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 2 keeps the NUL in the set; a plain literal would stop at it.
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  return !is_dot_git(name);
}

}  // namespace borvane::domain
