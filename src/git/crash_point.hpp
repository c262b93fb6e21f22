#pragma once
// A test-only hook for crash-safety tests: when the environment variable
// BORVANE_C4_TEST_CRASH_AT names a step, the process kills itself with
// SIGKILL as it reaches that step, exactly as `kill -9` at that moment would.
// Unset (always, outside those tests), a step costs one environment look-up.
namespace borvane::git {

// Steps of a commit, in the order they are reached.
inline constexpr const char* kCrashBeforeIndex = "commit-before-index";
inline constexpr const char* kCrashBeforeRef = "commit-before-ref";
inline constexpr const char* kCrashAfterRef = "commit-after-ref";

void crash_point(const char* step);

}  // namespace borvane::git
