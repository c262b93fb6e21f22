#pragma once
// What each fuzz target checks on one input. The libFuzzer entry points and
// the GoogleTest replay of the corpus and of every input that once failed
// (tests/cpp/test_fuzz_inputs.cpp) share these functions. Each returns a
// description of the first broken property, or nothing.
#include <optional>
#include <string>
#include <string_view>

namespace borvane::fuzz {

using Failure = std::optional<std::string>;

// The JSON record reader on arbitrary text: decisions, flows, elements,
// relationships and member lists. A record that is read must be written and
// read back to the same record.
Failure check_json_records(std::string_view input);

// The TOML readers on arbitrary text: model.toml, decision and flow files.
// A decision or flow that is read must survive being written as its file and
// read back; so must a model.
Failure check_toml_records(std::string_view input);

// The Mermaid label helpers on arbitrary text: identifiers hold only
// letters, digits and "_"; quoted labels hold no double quote or line
// break; HTML labels hold no angle bracket or backtick.
Failure check_mermaid_labels(std::string_view input);

}  // namespace borvane::fuzz
