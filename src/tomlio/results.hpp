#pragma once
// The results of this module are the core's: a value, or a DomainError of
// kind Other whose text is the system's or the reader's message, passed on
// unchanged.
#include <string>
#include <utility>

#include "domain/error.hpp"
#include "fileio/file_io.hpp"

namespace borvane::tomlio {

using domain::DomainError;
using domain::Result;
using domain::Status;
using domain::Unit;
using fileio::os_error_text;

// A file or format failure with its text.
inline DomainError failure(std::string text) { return DomainError::other(std::move(text)); }

}  // namespace borvane::tomlio
