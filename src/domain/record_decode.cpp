// Decoding records from parsed documents. Each record's field table (in
// record_fields.hpp) lists its fields in declaration order; members are
// decoded in document order so that the first problem in the text is the
// one reported.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/decode_errors.hpp"
#include "domain/json_partial.hpp"
#include "domain/record_codec.hpp"
#include "domain/record_fields.hpp"

namespace borvane::domain {
namespace {

using Fail = std::optional<DomainError>;

struct Ctx {
  // Decoding the tree that a syntax error cut short: values that were not
  // read are skipped and objects that were not closed are not checked for
  // missing fields, so only problems before the syntax error are found.
  bool partial = false;
};

// One row of a record's decoding table: the document key, whether its absence is an error, and the
// member's reader.
template <class T>
struct Field {
  std::string_view name;
  bool required;
  Fail (*read)(const Node&, T&, const Ctx&);
};

template <class T>
Fail read_value(const Node& node, T& out, const Ctx& ctx);

// A DateTime node also holds text but is refused here, since only the String type passes.
Fail read_text(const Node& node, std::string& out) {
  if (node.type != Node::Type::String) return invalid_type(node, "a string");
  out = node.text;
  return std::nullopt;
}

Fail read_bool(const Node& node, bool& out) {
  if (node.type != Node::Type::Bool) return invalid_type(node, "a boolean");
  out = node.boolean;
  return std::nullopt;
}

Fail read_u32(const Node& node, std::uint32_t& out) {
  // Both integer node types are accepted when in range: 4294967296 as UInt fails the bound, and -1
  // as Int fails the sign test, which runs before the unsigned cast so a negative value never
  // wraps into range.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (node.type == Node::Type::UInt) {
    if (node.uint_value > kMax) return invalid_value(node, "u32");
    out = static_cast<std::uint32_t>(node.uint_value);
    return std::nullopt;
  }
  if (node.type == Node::Type::Int) {
    if (node.int_value < 0 || static_cast<std::uint64_t>(node.int_value) > kMax)
      return invalid_value(node, "u32");
    out = static_cast<std::uint32_t>(node.int_value);
    return std::nullopt;
  }
  return invalid_type(node, "u32");
}

// E supplies from_text, whose result is false for an unknown text, and texts, the accepted
// spellings listed in the error.
template <TextEnum E>
Fail read_enum(const Node& node, E& out) {
  if (node.type != Node::Type::String) return invalid_type(node, "variant identifier");
  const auto value = E::from_text(node.text);
  if (!value) return unknown_variant(node, E::texts);
  out = *value;
  return std::nullopt;
}

template <class T>
Fail read_optional(const Node& node, std::optional<T>& out, const Ctx& ctx) {
  // Null clears the optional whatever T is, so null never reaches T's own reader.
  if (node.type == Node::Type::Null) {
    out.reset();
    return std::nullopt;
  }
  // Decoding into a fresh value means out keeps its earlier contents when the read fails.
  T value{};
  if (auto fail = read_value(node, value, ctx)) return fail;
  out = std::move(value);
  return std::nullopt;
}

template <class T>
Fail read_list(const Node& node, std::vector<T>& out, const Ctx& ctx) {
  if (node.type != Node::Type::Array) return invalid_type(node, "a sequence");
  // Cleared first so a used vector is not appended to; the first failing element ends the read and
  // stays in it.
  out.clear();
  out.reserve(node.items.size());
  for (const Node& item : node.items)
    if (auto fail = read_value(item, out.emplace_back(), ctx)) return fail;
  return std::nullopt;
}

template <class T>
Fail read_value(const Node& node, T& out, const Ctx& ctx);

// Decodes the I-th field of T's field table into its member.
template <class T, std::size_t I>
Fail read_member(const Node& node, T& record, const Ctx& ctx) {
  // Selects the data member named by the I-th table entry; read_value then picks the reader for
  // that member's type.
  return read_value(node, record.*(std::get<I>(RecordFields<T>::fields).member), ctx);
}

template <class T, std::size_t... I>
constexpr std::array<Field<T>, sizeof...(I)> decode_fields(std::index_sequence<I...>) {
  return {Field<T>{std::get<I>(RecordFields<T>::fields).key, std::get<I>(RecordFields<T>::fields).required,
                   &read_member<T, I>}...};
}

// The field table of T as decoders: name, whether required, reader.
template <class T>
struct Decoders {
  static constexpr auto fields = decode_fields<T>(std::make_index_sequence<kFieldCount<T>>{});
};

template <std::size_t N, class T>
std::optional<std::size_t> field_index(const std::array<Field<T>, N>& fields, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].name == key) return i;
  return std::nullopt;
}

template <std::size_t N, class T>
std::vector<std::string_view> field_names(const std::array<Field<T>, N>& fields) {
  std::vector<std::string_view> names;
  for (const auto& f : fields) names.push_back(f.name);
  return names;
}

template <Record T>
Fail read_record(const Node& node, T& out, const Ctx& ctx) {
  using Shape = Decoders<T>;
  if (node.type != Node::Type::Object) return invalid_type(node, "struct " + std::string(RecordFields<T>::name));
  // One flag per table entry, set on a key's first occurrence; it rejects repeated keys and, after
  // the loop, finds absent required fields.
  std::array<bool, Shape::fields.size()> seen{};
  for (const auto& [key, value] : node.members) {
    const auto index = field_index(Shape::fields, key.key);
    if (!index) {
      // Unknown keys are skipped only when the record's table allows it; otherwise the first one
      // ends the decode.
      if (RecordFields<T>::ignores_unknown) continue;
      return unknown_field(key, field_names(Shape::fields));
    }
    if (seen[*index]) return duplicate_field(key);
    seen[*index] = true;
    // The value goes straight into out, so a failure leaves the record partly filled.
    if (auto fail = Shape::fields[*index].read(value, out, ctx)) return fail;
  }
  // An object cut open by the syntax error has no end position, so its absent fields may simply be
  // unread; only such objects skip the missing-field check.
  if (ctx.partial && !node.end) return std::nullopt;
  // Checked in table order after all members, so with two required fields absent the one declared
  // first is reported.
  for (std::size_t i = 0; i < Shape::fields.size(); ++i)
    if (Shape::fields[i].required && !seen[i]) return missing_field(node, Shape::fields[i].name);
  return std::nullopt;
}

template <class T>
Fail read_value(const Node& node, T& out, const Ctx& ctx) {
  // A node without a start position was never reached by the reader; partial mode skips it and out
  // keeps its default.
  if (ctx.partial && !node.start) return std::nullopt;  // cut off by the syntax error
  // Chosen at compile time; a type matching no earlier branch is decoded as a record and must
  // satisfy Record.
  if constexpr (std::is_same_v<T, std::string>) {
    return read_text(node, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(node, out);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return read_u32(node, out);
  } else if constexpr (TextEnum<T>) {
    return read_enum(node, out);
  } else if constexpr (kIsOptional<T>) {
    return read_optional(node, out, ctx);
  } else if constexpr (kIsVector<T>) {
    return read_list(node, out, ctx);
  } else {
    return read_record(node, out, ctx);
  }
}

}  // namespace

template <class T>
Result<T> decode(const Node& node) {
  // Normal mode: every node was fully read, and fields absent from the document keep their
  // value-initialised defaults.
  T out{};
  if (auto fail = read_value(node, out, Ctx{})) return std::move(*fail);
  return out;
}

// A semantic problem placed before a syntax error in the text is reported
// in preference to it, as a streaming decoder would meet it first.
template <class T>
Result<T> from_json(std::string_view text) {
  PartialJson parsed = parse_json_partial(text);
  if (!parsed.error) return decode<T>(parsed.root);
  T ignored{};
  // The decoded value is discarded; the walk only seeks an earlier problem, e.g. an unknown key in
  // {"zz": 1, before broken text for a strict record.
  if (auto fail = read_value(parsed.root, ignored, Ctx{.partial = true})) return std::move(*fail);
  // No earlier problem was found, so the syntax error itself is returned.
  return std::move(*parsed.error);
}

// The template is defined only in this file, so these instantiations are the types other files can
// link decode for.
template Result<CodeParam> decode<CodeParam>(const Node&);
template Result<CodeMember> decode<CodeMember>(const Node&);
template Result<std::vector<CodeMember>> decode<std::vector<CodeMember>>(const Node&);
template Result<DocRef> decode<DocRef>(const Node&);
template Result<Element> decode<Element>(const Node&);
template Result<Relationship> decode<Relationship>(const Node&);
template Result<AdrForbidRule> decode<AdrForbidRule>(const Node&);
template Result<AdrPolicy> decode<AdrPolicy>(const Node&);
template Result<Decision> decode<Decision>(const Node&);
template Result<FlowStep> decode<FlowStep>(const Node&);
template Result<FlowEpoch> decode<FlowEpoch>(const Node&);
template Result<FlowAnchor> decode<FlowAnchor>(const Node&);
template Result<Flow> decode<Flow>(const Node&);

template Result<Element> from_json<Element>(std::string_view);
template Result<Relationship> from_json<Relationship>(std::string_view);
template Result<CodeMember> from_json<CodeMember>(std::string_view);
template Result<std::vector<CodeMember>> from_json<std::vector<CodeMember>>(std::string_view);
template Result<DocRef> from_json<DocRef>(std::string_view);
template Result<Decision> from_json<Decision>(std::string_view);
template Result<Flow> from_json<Flow>(std::string_view);

}  // namespace borvane::domain
