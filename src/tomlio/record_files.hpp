#pragma once
// The three kinds of record file in the docs directory: model.toml, one
// file per decision, one file per flow. Writes are atomic.
#include <filesystem>

#include "domain/decision.hpp"
#include "domain/flow.hpp"
#include "tomlio/model_file.hpp"
#include "tomlio/results.hpp"

namespace borvane::tomlio {

// A missing model file, one that is not a regular file (a directory, a
// FIFO), and an empty or blank one all read as an empty model. A link is
// refused rather than followed.
Result<ModelFile> read_model_toml(const std::filesystem::path& path);
// True when `path` reads as "no model file" in the sense above.
bool is_absent_model(const std::filesystem::path& path);
Status write_model_toml(const std::filesystem::path& path, const ModelFile& model);

Result<domain::Decision> read_adr_toml(const std::filesystem::path& path);
Status write_adr_toml(const std::filesystem::path& path, const domain::Decision& decision);

Result<domain::Flow> read_flow_toml(const std::filesystem::path& path);
Status write_flow_toml(const std::filesystem::path& path, const domain::Flow& flow);

}  // namespace borvane::tomlio
