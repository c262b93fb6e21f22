/*
 * Reads environment variables with getenv on every call; env_text treats a value that is not valid
 * UTF-8 the same as an unset variable.
 */
#include "domain/env.hpp"

#include <cstdlib>

#include "domain/utf8.hpp"

namespace borvane::domain {

std::optional<std::string> env_bytes(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_text(const char* name) {
  std::optional<std::string> text = env_bytes(name);
  if (text && !is_valid_utf8(*text)) return std::nullopt;
  return text;
}

}  // namespace borvane::domain
