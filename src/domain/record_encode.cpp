// The JSON forms of the records, written from each record's field table.
// Keys are inserted in declaration order, so an ordered value keeps that
// order and a plain value sorts them by bytes. The table states which empty
// values are written, which are null and which are left out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/record_codec.hpp"
#include "domain/record_fields.hpp"

namespace borvane::domain {
namespace {

template <class J, class V>
J json_of(const V& value) {
  if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool> || std::is_same_v<V, std::uint32_t>) {
    return J(value);
  } else if constexpr (TextEnum<V>) {
    return J(std::string(value.text()));
  } else if constexpr (kIsOptional<V>) {
    return value ? json_of<J>(*value) : J(nullptr);
  } else if constexpr (kIsVector<V>) {
    J array = J::array();
    for (const auto& item : value) array.push_back(json_of<J>(item));
    return array;
  } else {
    return to_json_value<J>(value);
  }
}

template <class J, class T>
J record_json(const T& record) {
  J j = J::object();
  for_each_field<T>([&](const auto& field) {
    const auto& value = record.*(field.member);
    if (field.empty == Empty::omitted && holds_nothing(value)) return;
    j[std::string(field.key)] = json_of<J>(value);
  });
  return j;
}

}  // namespace

#define BORVANE_JSON_FORMS(Record)                                              \
  template <class J>                                                           \
  J to_json_value(const Record& v) {                                           \
    return record_json<J>(v);                                                  \
  }                                                                            \
  template nlohmann::json to_json_value<nlohmann::json>(const Record&);        \
  template nlohmann::ordered_json to_json_value<nlohmann::ordered_json>(const Record&);

BORVANE_JSON_FORMS(CodeParam)
BORVANE_JSON_FORMS(CodeMember)
BORVANE_JSON_FORMS(DocRef)
BORVANE_JSON_FORMS(Element)
BORVANE_JSON_FORMS(Relationship)
BORVANE_JSON_FORMS(Problem)
BORVANE_JSON_FORMS(AdrForbidRule)
BORVANE_JSON_FORMS(AdrPolicy)
BORVANE_JSON_FORMS(Decision)
BORVANE_JSON_FORMS(FlowStep)
BORVANE_JSON_FORMS(FlowEpoch)
BORVANE_JSON_FORMS(FlowAnchor)
BORVANE_JSON_FORMS(Flow)

#undef BORVANE_JSON_FORMS

}  // namespace borvane::domain
