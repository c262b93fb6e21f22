/*
 * Builds a reader error by appending the known position's line and column to the message.
 */
#include "domain/node.hpp"

namespace borvane::domain {

DomainError read_error(std::string message, std::optional<SourcePos> pos) {
  if (pos) message += " at line " + std::to_string(pos->line) + " column " + std::to_string(pos->column);
  return DomainError::other(std::move(message));
}

}  // namespace borvane::domain
