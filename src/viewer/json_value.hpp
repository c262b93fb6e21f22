#pragma once
// A small JSON reader for the viewer: the scene text is parsed once into a
// tree of values. It needs nothing beyond the C++ standard library, so the
// WebAssembly build of the viewer carries no JSON library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace borvane::viewer {

struct JsonValue {
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;              // a string's content, UTF-8
  std::vector<JsonValue> items;  // array items, or object values
  std::vector<std::string> keys; // object keys, one per item, in text order

  // The value of the first member named `key`, or nullptr (also for a non-object).
  const JsonValue* find(std::string_view key) const;

  // Typed reads of a member that fall back when it is absent or of another type.
  double number_or(std::string_view key, double fallback) const;
  std::string text_or(std::string_view key, std::string_view fallback) const;
  bool bool_or(std::string_view key, bool fallback) const;
};

// Parses one JSON document (surrounding white space allowed). On failure
// returns false and describes the first problem, with its byte offset, in
// `error`. Nesting deeper than 256 levels is refused rather than recursed into.
bool parse_json(std::string_view text, JsonValue& out, std::string& error);

}  // namespace borvane::viewer
