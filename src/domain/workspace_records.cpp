/*
 * Builds a record's relative file path from its id, refusing any id that is_record_id rejects
 * before joining it to the directory.
 */
#include "domain/workspace_records.hpp"

#include "domain/text.hpp"

namespace borvane::domain {

Result<std::filesystem::path> record_file_path(std::string_view dir, const std::string& id, std::string_view noun) {
  if (!is_record_id(id)) {
    return DomainError::validation(std::string(noun) + " id must match [A-Za-z0-9][A-Za-z0-9_.-]*");
  }
  return std::filesystem::path(std::string(dir) + "/" + id + ".toml");
}

}  // namespace borvane::domain
