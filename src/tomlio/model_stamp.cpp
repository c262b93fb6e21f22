/*
 * Stamps the model file as absent or as present with a `std::hash` of its bytes, so equal stamps
 * mean unchanged content.
 */
#include "tomlio/model_stamp.hpp"

#include <functional>
#include <string_view>

#include "tomlio/file_read.hpp"
#include "tomlio/record_files.hpp"

namespace borvane::tomlio {

Result<ModelStamp> stamp_model_file(const std::filesystem::path& path) {
  if (is_absent_model(path)) return ModelStamp{};
  auto bytes = read_regular_file(path, kMaxModelFileBytes);
  if (!bytes) return std::move(bytes).error();
  return ModelStamp{true, std::hash<std::string_view>{}(*bytes)};
}

}  // namespace borvane::tomlio
