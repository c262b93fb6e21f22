// libFuzzer entry point: see check_json_records in fuzz_checks.hpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A broken property is printed and the process aborted, so that libFuzzer treats it as a crash
  // and keeps the input.
  if (auto failure = borvane::fuzz::check_json_records(input)) {
    std::fprintf(stderr, "%s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
