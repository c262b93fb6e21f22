#pragma once
// The result type of every file operation of this module: a value, or an
// error text that callers pass on unchanged (wrapped as DomainError::Other).
#include <string>

#include "domain/error.hpp"
#include "fileio/file_io.hpp"

namespace borvane::tomlio {

template <class T>
using Outcome = domain::Result<T, std::string>;

using domain::Unit;

inline Outcome<Unit> done() { return Unit{}; }

using fileio::os_error_text;

}  // namespace borvane::tomlio
