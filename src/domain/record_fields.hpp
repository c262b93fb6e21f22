/*
 * Describes each record to generic code as a constexpr tuple of FieldDef rows, each pairing a key
 * with a pointer to the member it reads, so a consumer walks a record with for_each_field and
 * reaches each value through that pointer. The traits kIsOptional, kIsVector and TextEnum,
 * together with holds_nothing, let that code choose a form per member type at compile time. In the
 * JSON encoder only Empty::omitted changes the output: written and null rows go through the same
 * conversion, which turns an absent optional into null.
 */
#pragma once
// One field table per record: key, member, whether decoding requires it and
// how an empty value is written. The decoder, the JSON encoder and the TOML
// writer all walk these tables, so key order and omission rules live here
// only. Keys are listed in declaration order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "domain/decision.hpp"
#include "domain/element.hpp"
#include "domain/flow.hpp"

namespace borvane::domain {

// How a field is written when it holds nothing (an absent optional, an empty
// list or a false flag).
enum class Empty {
  written,  // written as it is: an empty list, false, or null for an absent optional
  null,     // an absent optional is null in JSON; TOML has no null, so it is left out
  omitted,  // left out
};

// One row of a field table; C is the record and V the member's type, so the rows of one table
// differ in type and sit in a std::tuple rather than an array.
template <class C, class V>
struct FieldDef {
  std::string_view key;
  V C::*member;
  bool required;  // decoding fails when the key is missing
  // The JSON encoder looks at this only to test for Empty::omitted, and then drops the key just
  // when holds_nothing is true.
  Empty empty;
};

// Names for the `required` argument of def, so a row reads as a word rather than a bare true or
// false.
constexpr bool kRequired = true;
constexpr bool kOptional = false;  // absent, empty or default when missing

// C and V are deduced from the member pointer, so &DocRef::url alone fixes both template arguments
// of the row.
template <class C, class V>
constexpr FieldDef<C, V> def(std::string_view key, V C::*member, bool required, Empty empty) {
  return {key, member, required, empty};
}

// Each specialisation has `name` (for "struct <name>" errors),
// `ignores_unknown` (whether unknown keys are skipped when decoding) and
// `fields`, a tuple of FieldDef.
template <class T>
struct RecordFields;

// Satisfied only by types with a RecordFields specialisation that declares `fields`.
template <class T>
concept Record = requires { RecordFields<T>::fields; };

// The decay strips the const that constexpr puts on `fields`, so tuple_size sees the plain tuple
// type; DocRef's table gives 2.
template <class T>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<std::decay_t<decltype(RecordFields<T>::fields)>>;

// Calls fn(def) for each field of T in order.
template <class T, class Fn>
void for_each_field(Fn&& fn) {
  // The fold over the comma operator calls fn once per row, strictly left to right, which gives
  // the encoders declaration order; fn must accept every FieldDef type, as a generic lambda does.
  std::apply([&](const auto&... defs) { (fn(defs), ...); }, RecordFields<T>::fields);
}

// These match exactly std::optional<T> and std::vector<T> with the default allocator; any other
// type, other containers included, is neither.
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool kIsVector = false;
template <class T>
inline constexpr bool kIsVector<std::vector<T>> = true;

// A value type qualifies by having a static `texts` and a static from_text taking a string_view;
// the JSON encoder then writes value.text() as a string.
template <class T>
concept TextEnum = requires(std::string_view s) {
  T::texts;
  T::from_text(s);
};

// True for an absent optional, an empty list and a false flag.
template <class V>
bool holds_nothing(const V& value) {
  if constexpr (kIsOptional<V>) {
    // Only has_value is tested, so an optional that holds an empty list still counts as holding
    // something.
    return !value.has_value();
  } else if constexpr (kIsVector<V>) {
    return value.empty();
  } else if constexpr (std::is_same_v<V, bool>) {
    return !value;
  } else {
    // Strings fall here too, so an empty string in an omitted row is still written, as "".
    return false;
  }
}

// ---- the records ----

template <>
struct RecordFields<CodeParam> {
  static constexpr std::string_view name = "CodeParam";
  // False for every record except Element and Relationship, whose tables set it true.
  static constexpr bool ignores_unknown = false;
  // When type and optional both hold nothing in the sense of holds_nothing, a parameter's JSON is
  // just {"name":"x"}.
  static constexpr std::tuple fields{
      def("name", &CodeParam::name, kRequired, Empty::written),
      def("type", &CodeParam::type, kOptional, Empty::omitted),
      def("optional", &CodeParam::optional, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<CodeMember> {
  static constexpr std::string_view name = "CodeMember";
  static constexpr bool ignores_unknown = false;
  // The last three rows drop out when they hold nothing, so a member's JSON carries only the keys
  // it fills.
  static constexpr std::tuple fields{
      def("kind", &CodeMember::kind, kRequired, Empty::written),
      def("visibility", &CodeMember::visibility, kRequired, Empty::written),
      def("name", &CodeMember::name, kRequired, Empty::written),
      def("params", &CodeMember::params, kOptional, Empty::omitted),
      def("return_type", &CodeMember::return_type, kOptional, Empty::omitted),
      def("type", &CodeMember::type, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<DocRef> {
  static constexpr std::string_view name = "DocRef";
  static constexpr bool ignores_unknown = false;
  static constexpr std::tuple fields{
      def("url", &DocRef::url, kRequired, Empty::written),
      def("title", &DocRef::title, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<Element> {
  static constexpr std::string_view name = "Element";
  static constexpr bool ignores_unknown = true;
  // An absent parent_id, description, technology or url appears as null in JSON and is left out of
  // TOML, while members drop the key when they hold nothing.
  static constexpr std::tuple fields{
      def("id", &Element::id, kRequired, Empty::written),
      def("workspace_id", &Element::workspace_id, kRequired, Empty::written),
      def("kind", &Element::kind, kRequired, Empty::written),
      def("parent_id", &Element::parent_id, kOptional, Empty::null),
      def("name", &Element::name, kRequired, Empty::written),
      def("description", &Element::description, kOptional, Empty::null),
      def("technology", &Element::technology, kOptional, Empty::null),
      def("url", &Element::url, kOptional, Empty::null),
      def("members", &Element::members, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<Relationship> {
  static constexpr std::string_view name = "Relationship";
  static constexpr bool ignores_unknown = true;
  static constexpr std::tuple fields{
      def("id", &Relationship::id, kRequired, Empty::written),
      def("workspace_id", &Relationship::workspace_id, kRequired, Empty::written),
      def("from_id", &Relationship::from_id, kRequired, Empty::written),
      def("to_id", &Relationship::to_id, kRequired, Empty::written),
      def("description", &Relationship::description, kOptional, Empty::null),
      def("technology", &Relationship::technology, kOptional, Empty::null),
  };
};

// Only ever written (validation results); never decoded.
template <>
struct RecordFields<Problem> {
  static constexpr std::string_view name = "Problem";
  static constexpr bool ignores_unknown = false;
  // element_id and adr_id differ: a problem with neither yields "element_id": null but no adr_id
  // key.
  static constexpr std::tuple fields{
      def("severity", &Problem::severity, kRequired, Empty::written),
      def("layer", &Problem::layer, kRequired, Empty::written),
      def("code", &Problem::code, kRequired, Empty::written),
      def("element_id", &Problem::element_id, kOptional, Empty::null),
      def("message", &Problem::message, kRequired, Empty::written),
      def("adr_id", &Problem::adr_id, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<AdrForbidRule> {
  static constexpr std::string_view name = "AdrForbidRule";
  static constexpr bool ignores_unknown = false;
  // Every row is required and written, so the JSON of a rule always has all five keys.
  static constexpr std::tuple fields{
      def("from_kind", &AdrForbidRule::from_kind, kRequired, Empty::written),
      def("to_kind", &AdrForbidRule::to_kind, kRequired, Empty::written),
      def("code", &AdrForbidRule::code, kRequired, Empty::written),
      def("severity", &AdrForbidRule::severity, kRequired, Empty::written),
      def("message", &AdrForbidRule::message, kRequired, Empty::written),
  };
};

template <>
struct RecordFields<AdrPolicy> {
  static constexpr std::string_view name = "AdrPolicy";
  static constexpr bool ignores_unknown = false;
  // Both keys may be missing on decoding yet are always written, so an encoded policy shows mode
  // and forbid, forbid as [] when it is an empty list.
  static constexpr std::tuple fields{
      def("mode", &AdrPolicy::mode, kOptional, Empty::written),
      def("forbid", &AdrPolicy::forbid, kOptional, Empty::written),
  };
};

template <>
struct RecordFields<Decision> {
  static constexpr std::string_view name = "Decision";
  static constexpr bool ignores_unknown = false;
  // workspace_id and path may be missing on decoding but are always written; an absent
  // scope_element_id or policy becomes null, while the later optional rows, git_commit_id among
  // them, drop out when they hold nothing.
  static constexpr std::tuple fields{
      def("id", &Decision::id, kRequired, Empty::written),
      def("workspace_id", &Decision::workspace_id, kOptional, Empty::written),
      def("scope_element_id", &Decision::scope_element_id, kOptional, Empty::null),
      def("title", &Decision::title, kRequired, Empty::written),
      def("status", &Decision::status, kRequired, Empty::written),
      def("decided_at", &Decision::decided_at, kRequired, Empty::written),
      def("context", &Decision::context, kRequired, Empty::written),
      def("decision", &Decision::decision, kRequired, Empty::written),
      def("consequences", &Decision::consequences, kRequired, Empty::written),
      def("policy", &Decision::policy, kOptional, Empty::null),
      def("related_flows", &Decision::related_flows, kOptional, Empty::omitted),
      def("refs", &Decision::refs, kOptional, Empty::omitted),
      def("reason", &Decision::reason, kOptional, Empty::omitted),
      def("superseded_by_id", &Decision::superseded_by_id, kOptional, Empty::omitted),
      def("path", &Decision::path, kOptional, Empty::written),
      def("git_commit_id", &Decision::git_commit_id, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<FlowStep> {
  static constexpr std::string_view name = "FlowStep";
  static constexpr bool ignores_unknown = false;
  static constexpr std::tuple fields{
      def("n", &FlowStep::n, kRequired, Empty::written),
      def("from_id", &FlowStep::from_id, kRequired, Empty::written),
      def("to_id", &FlowStep::to_id, kRequired, Empty::written),
      def("label", &FlowStep::label, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<FlowEpoch> {
  static constexpr std::string_view name = "FlowEpoch";
  static constexpr bool ignores_unknown = false;
  // Only kind is sure to appear; phase, from, to and note each drop out when they hold nothing.
  static constexpr std::tuple fields{
      def("kind", &FlowEpoch::kind, kRequired, Empty::written),
      def("phase", &FlowEpoch::phase, kOptional, Empty::omitted),
      def("from", &FlowEpoch::from, kOptional, Empty::omitted),
      def("to", &FlowEpoch::to, kOptional, Empty::omitted),
      def("note", &FlowEpoch::note, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<FlowAnchor> {
  static constexpr std::string_view name = "FlowAnchor";
  static constexpr bool ignores_unknown = false;
  // alias is the one required key; element_id and adr_id drop out when they hold nothing.
  static constexpr std::tuple fields{
      def("alias", &FlowAnchor::alias, kRequired, Empty::written),
      def("element_id", &FlowAnchor::element_id, kOptional, Empty::omitted),
      def("adr_id", &FlowAnchor::adr_id, kOptional, Empty::omitted),
  };
};

template <>
struct RecordFields<Flow> {
  static constexpr std::string_view name = "Flow";
  static constexpr bool ignores_unknown = false;
  // Unlike Decision, an absent scope_element_id is left out rather than null; workspace_id and
  // path are always written.
  static constexpr std::tuple fields{
      def("id", &Flow::id, kRequired, Empty::written),
      def("workspace_id", &Flow::workspace_id, kOptional, Empty::written),
      def("title", &Flow::title, kRequired, Empty::written),
      def("kind", &Flow::kind, kRequired, Empty::written),
      def("usage_key", &Flow::usage_key, kOptional, Empty::omitted),
      def("scope_element_id", &Flow::scope_element_id, kOptional, Empty::omitted),
      def("related_adrs", &Flow::related_adrs, kOptional, Empty::omitted),
      def("epoch", &Flow::epoch, kOptional, Empty::omitted),
      def("steps", &Flow::steps, kOptional, Empty::omitted),
      def("body", &Flow::body, kOptional, Empty::omitted),
      def("anchors", &Flow::anchors, kOptional, Empty::omitted),
      def("refs", &Flow::refs, kOptional, Empty::omitted),
      def("path", &Flow::path, kOptional, Empty::written),
      def("git_commit_id", &Flow::git_commit_id, kOptional, Empty::omitted),
  };
};

}  // namespace borvane::domain
