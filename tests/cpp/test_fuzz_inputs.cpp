// Replays the fuzz targets' checks on the seed corpus and on every input a
// fuzzer ever found failing (tests/fuzz/regressions/<target>/), so that a
// fixed fault stays fixed without running a fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "fuzz_checks.hpp"

namespace {

namespace fs = std::filesystem;
using borvane::fuzz::Failure;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Target {
  const char* name;
  Failure (*check)(std::string_view);
};

// Printed in test listings in place of the bytes of the target.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, PassTheirChecks) {
  const fs::path root = BORVANE_FUZZ_DIR;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = root / kind / GetParam().name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const Failure failure = GetParam().check(read_bytes(entry.path()));
      EXPECT_FALSE(failure) << entry.path() << ": " << *failure;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs,
                         ::testing::Values(Target{"json_records", &borvane::fuzz::check_json_records},
                                           Target{"toml_records", &borvane::fuzz::check_toml_records},
                                           Target{"mermaid_labels", &borvane::fuzz::check_mermaid_labels}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
