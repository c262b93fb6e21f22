/*
 * Parses JSON text into a tree of JsonValue by recursive descent. Parser keeps one byte position
 * in a string_view, and each production moves it forward. Every production returns false on
 * failure and records only the first message, so the error holds the earliest problem together
 * with the byte where parsing stopped. Objects store keys and values in two parallel vectors in
 * text order, with duplicates kept. find returns the first match, and the typed readers fall back
 * when a key is missing or holds another type.
 */
#include "viewer/json_value.hpp"

#include <cstdlib>
#include <cstring>

namespace borvane::viewer {

namespace {

// The top-level value is depth 0 and each container passes depth + 1, so depth 256 is accepted and
// 257 is refused.
constexpr int kMaxDepth = 256;

// Recursive descent over the text; the first failure stops everything.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool document(JsonValue& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    // Short-circuit: at the end the result is true; otherwise fail records the error and returns
    // false.
    return pos_ == text_.size() || fail("trailing characters");
  }

  std::string error() const { return error_ + " at byte " + std::to_string(pos_); }

 private:
  bool fail(const char* what) {
    // Only the first message is kept, even if a caller calls fail again while unwinding.
    if (error_.empty()) error_ = what;
    return false;
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown literal");
    pos_ += word.size();
    return true;
  }

  bool value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    if (pos_ >= text_.size()) return fail("unexpected end");
    // The type is set before the content is read, so a failed parse can leave a partly filled
    // value; the whole parse fails in that case anyway.
    switch (text_[pos_]) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': out.type = JsonValue::Type::String; return string(out.text);
      case 't': out.type = JsonValue::Type::Bool; out.boolean = true; return literal("true");
      case 'f': out.type = JsonValue::Type::Bool; out.boolean = false; return literal("false");
      case 'n': out.type = JsonValue::Type::Null; return literal("null");
      // Any other character is tried as a number, and a stray one fails there with "unexpected
      // character".
      default: return number(out);
    }
  }

  bool object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Object;
    ++pos_;  // '{'
    skip_space();
    // The comma operator consumes the '}' and then yields true.
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    while (true) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a key");
      out.keys.emplace_back();
      if (!string(out.keys.back())) return false;
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':'");
      ++pos_;
      skip_space();
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      if (!after_item('}')) return false;
      // after_item consumed either ',' or the closing bracket, and the byte just consumed says
      // which. With a trailing comma, as in {"a":1,}, the loop runs again and fails with "expected
      // a key".
      if (text_[pos_ - 1] == '}') return true;
    }
  }

  bool array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Array;
    ++pos_;  // '['
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    while (true) {
      skip_space();
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      if (!after_item(']')) return false;
      // As in object: [1,] loops again, and value fails at ']' with "unexpected character".
      if (text_[pos_ - 1] == ']') return true;
    }
  }

  // Consumes the ',' or the closing bracket after an item.
  bool after_item(char close) {
    skip_space();
    if (pos_ < text_.size() && (text_[pos_] == ',' || text_[pos_] == close)) return ++pos_, true;
    return fail("expected ',' or a closing bracket");
  }

  bool number(JsonValue& out) {
    const std::size_t start = pos_;
    // strchr also finds the string's terminator when given '\0', so NUL bytes are excluded
    // explicitly.
    while (pos_ < text_.size() && std::strchr("+-0123456789.eE", text_[pos_]) != nullptr && text_[pos_] != '\0') {
      ++pos_;
    }
    if (pos_ == start) return fail("unexpected character");
    // strtod needs a terminated copy; numbers of a scene are short.
    const std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    out.number = std::strtod(digits.c_str(), &end);
    out.type = JsonValue::Type::Number;
    // The whole scanned run must convert. "1-2" is scanned as one run, but strtod stops after "1",
    // so the number is refused. pos_ is reset so the error offset points at the number's start.
    if (end != digits.c_str() + digits.size()) {
      pos_ = start;
      return fail("malformed number");
    }
    return true;
  }

  bool hex4(std::uint32_t& code) {
    if (pos_ + 4 > text_.size()) return fail("short \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      // Each hex digit adds four bits. Example: "00e9" gives 0xE9.
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return fail("bad \\u escape");
    }
    return true;
  }

  // The byte count is chosen by range. Example: 0xE9 becomes 0xC3 (0xC0 | 3) followed by 0xA9
  // (0x80 | 0x29).
  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A \u escape, joining a surrogate pair; a lone surrogate becomes U+FFFD.
  bool unicode_escape(std::string& out) {
    std::uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      const std::size_t back = pos_;
      pos_ += 2;
      std::uint32_t low = 0;
      if (!hex4(low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      // The second escape is not a low surrogate, so the position rewinds and it is read as its
      // own escape next. The high one becomes U+FFFD.
      pos_ = back;
    }
    append_utf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Bytes from 0x80 upward pass through unchanged; only raw control bytes are refused.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and fails as an unterminated string.
      if (pos_ >= text_.size()) break;
      switch (text_[pos_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': if (!unicode_escape(out)) return false; break;
        default: return fail("bad escape");
      }
    }
    return fail("unterminated string");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  // A linear scan, so the first of any duplicate keys wins.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return &items[i];
  }
  return nullptr;
}

double JsonValue::number_or(std::string_view key, double fallback) const {
  const JsonValue* v = find(key);
  return v != nullptr && v->type == Type::Number ? v->number : fallback;
}

std::string JsonValue::text_or(std::string_view key, std::string_view fallback) const {
  const JsonValue* v = find(key);
  return std::string(v != nullptr && v->type == Type::String ? std::string_view(v->text) : fallback);
}

bool JsonValue::bool_or(std::string_view key, bool fallback) const {
  const JsonValue* v = find(key);
  return v != nullptr && v->type == Type::Bool ? v->boolean : fallback;
}

bool parse_json(std::string_view text, JsonValue& out, std::string& error) {
  // Clears anything the caller left in `out`. After a failure `out` holds whatever was parsed
  // before the error.
  out = JsonValue{};
  Parser parser(text);
  if (parser.document(out)) return true;
  error = parser.error();
  return false;
}

}  // namespace borvane::viewer
