/*
 * Converts older JSON decision and flow records into TOML files. Each public entry point runs
 * `rewrite_legacy` with its record type, sub-directory and TOML writer. `rewrite_legacy` lists the
 * sub-directory once and keeps only regular `.json` entries. `convert_one` then reads each kept
 * file with a size limit, decodes it, sets its path, writes the TOML file beside it and deletes
 * the JSON file. Every error is prefixed with the file's name relative to the docs directory.
 */
#include "tomlio/legacy.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "domain/decision.hpp"
#include "domain/flow.hpp"
#include "domain/record_codec.hpp"
#include "tomlio/file_read.hpp"
#include "tomlio/record_files.hpp"

namespace borvane::tomlio {
namespace fs = std::filesystem;

namespace {

// The entries of `dir` in listing order, taken before anything is written
// so that the files this conversion creates are not listed themselves.
Result<std::vector<fs::directory_entry>> list_entries(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return failure(ec.message());
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return failure(ec.message());
    entries.push_back(*it);
  }
  // A failing step can leave the iterator equal to the end and stop the loop before the check
  // inside it, so `ec` is checked once more here.
  if (ec) return failure(ec.message());
  return entries;
}

// Links, FIFOs and other special entries are never opened: a FIFO named
// x.json would block the reader.
Result<bool> is_legacy_file(const fs::directory_entry& entry) {
  if (entry.path().extension() != ".json") return false;
  std::error_code ec;
  // `symlink_status` does not follow a link, so a link to a regular JSON file reports as a link
  // and is skipped.
  const fs::file_status status = entry.symlink_status(ec);
  if (ec) return failure(ec.message());
  return fs::is_regular_file(status);
}

template <class T>
Status convert_one(const fs::path& json_path, const char* path_format_dir,
                   Status (*write)(const fs::path&, const T&)) {
  auto bytes = read_regular_file(json_path, kMaxRecordFileBytes);
  if (!bytes) return std::move(bytes).error();
  auto record = domain::from_json<T>(*bytes);
  if (!record) return std::move(record).error();
  // The stored path comes from the record's id, not the file name: id "0007" under "adr" gives
  // "docs/adr/0007.toml", while the written file keeps the JSON file's own name.
  record->path = std::string("docs/") + path_format_dir + "/" + record->id + ".toml";
  fs::path toml_path = json_path;
  toml_path.replace_extension(".toml");
  if (auto written = write(toml_path, *record); !written) return written;
  std::error_code ec;
  // The JSON file is removed only after the TOML write succeeded, so a failed write leaves the
  // original in place.
  fs::remove(json_path, ec);
  if (ec) return failure(ec.message());
  return domain::ok_status();
}

template <class T>
Result<std::size_t> rewrite_legacy(const fs::path& docs, const char* sub_dir,
                                   Status (*write)(const fs::path&, const T&)) {
  const fs::path dir = docs / sub_dir;
  std::error_code ec;
  // A missing sub-directory, or one whose status cannot be read, converts nothing and is not an
  // error.
  if (!fs::is_directory(dir, ec)) return std::size_t{0};
  auto entries = list_entries(dir);
  if (!entries) return failure(in_file(sub_dir, dir, entries.error().text));
  std::size_t converted = 0;
  for (const auto& entry : *entries) {
    const fs::path shown = fs::path(sub_dir) / entry.path().filename();
    auto legacy = is_legacy_file(entry);
    if (!legacy) return failure(in_file(shown, entry.path(), legacy.error().text));
    if (!*legacy) continue;
    // An error is told as, for example, "adr/x.json: {text}", with any leading full path dropped
    // by `in_file`.
    if (auto converted_one = convert_one<T>(entry.path(), sub_dir, write); !converted_one)
      return failure(in_file(shown, entry.path(), converted_one.error().text));
    ++converted;
  }
  return converted;
}

}  // namespace

Result<std::size_t> rewrite_legacy_adrs(const fs::path& docs) {
  return rewrite_legacy<domain::Decision>(docs, "adr", &write_adr_toml);
}

Result<std::size_t> rewrite_legacy_flows(const fs::path& docs) {
  return rewrite_legacy<domain::Flow>(docs, "flows", &write_flow_toml);
}

}  // namespace borvane::tomlio
