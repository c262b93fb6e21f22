/*
 * Runs one fuzz input through the JSON readers, the TOML readers or the Mermaid label helpers and
 * reports the first property that fails. Input that a reader rejects passes, because only records
 * that were read must survive being written and read back; the readers are tried in a fixed order
 * and the first failure stops the check. The label check instead requires each helper's output to
 * hold only the characters its Mermaid context allows.
 */
#include "fuzz_checks.hpp"

#include <algorithm>
#include <vector>

#include "domain/decision.hpp"
#include "domain/element.hpp"
#include "domain/flow.hpp"
#include "domain/record_codec.hpp"
#include "render/mermaid_text.hpp"
#include "tomlio/adr_text.hpp"
#include "tomlio/model_decode.hpp"
#include "tomlio/record_tables.hpp"
#include "tomlio/toml_reader.hpp"
#include "tomlio/toml_writer.hpp"

namespace borvane::fuzz {

namespace {

// Written as JSON and read back, the record must come out unchanged.
template <class T>
Failure json_round_trip(const T& record, const char* what) {
  // The written text goes into the failure message so that the bad output can be seen next to the
  // record.
  const std::string written = domain::to_json_direct(record);
  auto back = domain::from_json<T>(written);
  if (!back) return std::string(what) + " written as JSON does not read back: " + back.error().display();
  if (!(*back == record)) return std::string(what) + " changed in a JSON round trip: " + written;
  return std::nullopt;
}

template <class T>
Failure read_json(std::string_view input, const char* what) {
  auto record = domain::from_json<T>(input);
  // Rejected input is no failure here; only what the reader accepts must round trip.
  if (!record) return std::nullopt;
  return json_round_trip(*record, what);
}

Failure read_member_list(std::string_view input) {
  auto members = domain::from_json<std::vector<domain::CodeMember>>(input);
  if (!members) return std::nullopt;
  // Each member is checked on its own, so the message names the first member that changes rather
  // than the whole list.
  for (const domain::CodeMember& member : *members) {
    if (auto f = json_round_trip(member, "member")) return f;
  }
  return std::nullopt;
}

template <class T>
Failure toml_round_trip(const T& record, const std::string& written, const char* what) {
  auto back = tomlio::from_toml<T>(written);
  if (!back) return std::string(what) + " file does not read back: " + back.error().display() + "\n" + written;
  if (!(*back == record)) return std::string(what) + " changed in a file round trip:\n" + written;
  return std::nullopt;
}

bool all_of(std::string_view text, bool (*ok)(char)) { return std::all_of(text.begin(), text.end(), ok); }

bool is_alias_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool fits_in_quotes(char c) { return c != '"' && c != '\n' && c != '\r'; }
bool fits_in_html_label(char c) { return fits_in_quotes(c) && c != '<' && c != '>' && c != '`'; }

// The text with the entity codes bare_label writes taken out.
std::string without_entity_codes(std::string text) {
  for (const std::string_view code : {"#59;", "#35;", "#58;"}) {
    // The search resumes at the erase point, not past it, because the erase moved the following
    // text there; "a#59;b" becomes "ab".
    for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code, at)) text.erase(at, code.size());
  }
  return text;
}

}  // namespace

Failure check_json_records(std::string_view input) {
  if (auto f = read_json<domain::Decision>(input, "decision")) return f;
  if (auto f = read_json<domain::Flow>(input, "flow")) return f;
  if (auto f = read_json<domain::Element>(input, "element")) return f;
  if (auto f = read_json<domain::Relationship>(input, "relationship")) return f;
  return read_member_list(input);
}

Failure check_toml_records(std::string_view input) {
  auto root = tomlio::parse_toml(input);
  if (!root) return std::nullopt;
  // The model is only required to parse and decode again; the decoded model is not compared with
  // the first one.
  if (auto model = tomlio::decode_model_file(*root)) {
    const std::string written = tomlio::render_toml(tomlio::to_toml_table(*model), tomlio::TomlForm::Pretty);
    auto back = tomlio::parse_toml(written);
    if (!back) return "model file does not read back: " + back.error().display() + "\n" + written;
    auto decoded = tomlio::decode_model_file(*back);
    if (!decoded) return "model file does not decode back: " + decoded.error().display() + "\n" + written;
  }
  // Decoding as a decision and as a flow are tried independently, so one input can be checked as
  // both.
  if (auto decision = domain::decode<domain::Decision>(*root)) {
    if (auto f = toml_round_trip(*decision, tomlio::render_adr_toml(*decision), "decision")) return f;
  }
  if (auto flow = domain::decode<domain::Flow>(*root)) {
    const std::string written = tomlio::render_toml(tomlio::to_toml_table(*flow), tomlio::TomlForm::Pretty);
    if (auto f = toml_round_trip(*flow, written, "flow")) return f;
  }
  return std::nullopt;
}

Failure check_mermaid_labels(std::string_view input) {
  const std::string alias = render::sanitize_alias(input);
  if (alias.empty() || !all_of(alias, is_alias_char)) return "sanitize_alias gave " + alias;
  if (!all_of(render::c4_label(input), fits_in_quotes)) return "c4_label left a quote or line break";
  if (!all_of(render::html_label(input), fits_in_html_label)) return "html_label left markup";
  // The relationship and edge helpers take an optional description, so the input is wrapped in
  // one.
  const std::optional<std::string> description{std::string(input)};
  if (!all_of(render::c4_rel_label(description), fits_in_quotes)) return "c4_rel_label left a quote or line break";
  if (!all_of(render::flowchart_edge_label(description), fits_in_html_label)) return "edge label left markup";
  // A ";", ":" or "#" left after removing the entity codes would end the Mermaid statement early.
  if (without_entity_codes(render::bare_label(render::c4_label(input))).find_first_of(";:#") != std::string::npos)
    return "bare_label left a statement end";
  (void)render::external_desc(description);
  (void)render::escape_angles(input);
  return std::nullopt;
}

}  // namespace borvane::fuzz
