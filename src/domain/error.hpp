#pragma once
// The one error type of every service, and the result type that carries it.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace borvane::domain {

struct DomainError {
  enum class Kind : std::uint8_t {
    InvalidEntityType,
    InvalidChangeKind,
    InvalidElementKind,
    InvalidDecisionStatus,
    NotFound,
    Conflict,
    Validation,
    Other,
  };
  Kind kind;
  std::string text;

  static DomainError invalid_entity_type(std::string t) { return {Kind::InvalidEntityType, std::move(t)}; }
  static DomainError invalid_change_kind(std::string t) { return {Kind::InvalidChangeKind, std::move(t)}; }
  static DomainError invalid_element_kind(std::string t) { return {Kind::InvalidElementKind, std::move(t)}; }
  static DomainError invalid_decision_status(std::string t) { return {Kind::InvalidDecisionStatus, std::move(t)}; }
  static DomainError not_found(std::string t) { return {Kind::NotFound, std::move(t)}; }
  static DomainError conflict(std::string t) { return {Kind::Conflict, std::move(t)}; }
  static DomainError validation(std::string t) { return {Kind::Validation, std::move(t)}; }
  static DomainError other(std::string t) { return {Kind::Other, std::move(t)}; }

  // What Python callers see: the case's fixed prefix followed by the text.
  std::string display() const;

  bool operator==(const DomainError&) const = default;
};

// Either a value or a DomainError: the one result type of the core. Errors
// are values: nothing is thrown between modules, and the module boundary
// alone turns them into Python exceptions.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(DomainError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const DomainError& error() const& { return std::get<1>(v_); }
  DomainError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, DomainError> v_;
};

// The result of an operation that produces nothing but may fail.
struct Unit {
  bool operator==(const Unit&) const = default;
};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace borvane::domain
