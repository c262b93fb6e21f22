#pragma once
// The one check that a piece of a path stays where it is put: every path
// that reaches the disk or a git tree from a record, a stored tree or a
// caller goes through it piece by piece.
#include <string_view>

namespace borvane::domain {

// ".git" in any letter case: the repository's own metadata, which no
// commit may record and no checkout may overwrite (case-insensitive file
// systems reach the same directory).
bool is_dot_git(std::string_view name);

// A name that can stand as one piece of a relative path without leaving
// its directory or reaching git's metadata: not empty, ".", ".." or ".git"
// in any letter case, and holding no "/" and no NUL.
bool is_plain_name(std::string_view name);

}  // namespace borvane::domain
