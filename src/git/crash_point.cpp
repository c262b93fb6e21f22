/*
 * Reads the variable afresh on every call, so a test may set it at any moment before the step.
 */
#include "git/crash_point.hpp"

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "domain/env.hpp"

namespace borvane::git {

void crash_point(const char* step) {
  const std::optional<std::string> wanted = domain::env_text("BORVANE_C4_TEST_CRASH_AT");
  if (wanted && *wanted == step) ::kill(::getpid(), SIGKILL);
}

}  // namespace borvane::git
