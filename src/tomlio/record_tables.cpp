/*
 * Turns domain records into TomlTable entries for the TOML writer. record_table walks a record's
 * field table, and toml_of maps each value by its C++ type; any type it does not recognise is
 * treated as a nested record, which sends it back into record_table. Entries keep the order of the
 * field table. The model file is the exception: its three keys are written by hand.
 */
#include "tomlio/record_tables.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "domain/record_fields.hpp"

namespace borvane::tomlio {
namespace {

using domain::Empty;

// Declared ahead because toml_of and record_table call each other whenever a record holds another
// record or a list of records.
template <class T>
TomlTable record_table(const T& record);

// A present value as TOML (absent optionals never reach here).
template <class V>
TomlValue toml_of(const V& value) {
  if constexpr (std::is_same_v<V, std::string>) {
    return TomlValue::string(value);
  } else if constexpr (std::is_same_v<V, bool>) {
    return TomlValue::boolean_value(value);
  } else if constexpr (std::is_same_v<V, std::uint32_t>) {
    return TomlValue::integer_value(value);
  } else if constexpr (domain::TextEnum<V>) {
    return TomlValue::string(std::string(value.text()));
  } else if constexpr (domain::kIsOptional<V>) {
    return toml_of(*value);
  } else if constexpr (domain::kIsVector<V>) {
    std::vector<TomlValue> items;
    for (const auto& item : value) items.push_back(toml_of(item));
    return TomlValue::array(std::move(items));
  } else {
    return TomlValue::of_table(record_table(value));
  }
}

// Walks the record's field table. TOML has no null, so an absent optional
// is always left out; empty lists and false flags follow the table.
template <class T>
TomlTable record_table(const T& record) {
  TomlTable t;
  domain::for_each_field<T>([&](const auto& field) {
    const auto& value = record.*(field.member);
    if constexpr (domain::kIsOptional<std::decay_t<decltype(value)>>) {
      if (!value) return;
    }
    // Fields marked Empty::omitted are dropped when they hold nothing; other fields are written
    // even then, as an empty array or false.
    if (field.empty == Empty::omitted && domain::holds_nothing(value)) return;
    t.emplace_back(std::string(field.key), toml_of(value));
  });
  return t;
}

}  // namespace

TomlTable to_toml_table(const domain::Element& e) { return record_table(e); }

TomlTable to_toml_table(const domain::Relationship& r) { return record_table(r); }

// ModelFile gets no field-table walk: workspace_id, elements and relationships are always written,
// in this order, even when the string or the lists are empty.
TomlTable to_toml_table(const ModelFile& m) {
  TomlTable t;
  t.emplace_back("workspace_id", TomlValue::string(m.workspace_id));
  t.emplace_back("elements", toml_of(m.elements));
  t.emplace_back("relationships", toml_of(m.relationships));
  return t;
}

TomlTable to_toml_table(const domain::AdrPolicy& p) { return record_table(p); }

TomlTable to_toml_table(const domain::Flow& f) { return record_table(f); }

}  // namespace borvane::tomlio
