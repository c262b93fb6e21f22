#include "git/crash_point.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace borvane::git {

void crash_point(const char* step) {
  const char* wanted = std::getenv("BORVANE_C4_TEST_CRASH_AT");
  if (wanted != nullptr && std::strcmp(wanted, step) == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace borvane::git
