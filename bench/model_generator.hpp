#pragma once
// Realistic models for benchmarks and property tests. The nested one has
// persons, software systems with containers, components and code classes,
// external systems, and about 1.2 relationships per element at every level
// (mostly between classes of one component, fewer across components,
// containers and systems, plus persons using systems and systems calling
// externals). The code one is a single component with many classes, as a new
// user would try the code view. The same size and seed always give the same
// model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/element.hpp"

namespace borvane::bench {

struct GeneratedModel {
  std::vector<domain::Element> elements;
  std::vector<domain::Relationship> relationships;
};

// A small deterministic generator (64-bit LCG), so models do not depend on
// the standard library's distributions.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  // A number in [lo, hi].
  std::size_t between(std::size_t lo, std::size_t hi) { return lo + static_cast<std::size_t>(next() % (hi - lo + 1)); }
  double unit() { return static_cast<double>(next() % 1000000) / 1000000.0; }

 private:
  std::uint64_t state_;
};

inline GeneratedModel generate_nested_model(std::size_t target_elements, std::uint64_t seed = 1) {
  using domain::Element;
  using domain::ElementKind;
  using domain::Relationship;
  GeneratedModel m;
  Lcg rng(seed);
  auto add = [&](std::string id, ElementKind kind, std::string name, std::optional<std::string> parent,
                 std::optional<std::string> technology = std::nullopt) {
    Element e;
    e.id = std::move(id);
    e.workspace_id = "sidecar";
    e.kind = kind;
    e.name = std::move(name);
    e.parent_id = std::move(parent);
    e.technology = std::move(technology);
    m.elements.push_back(std::move(e));
    return m.elements.back().id;
  };
  static const char* const kTech[] = {"class", "struct", "interface", "fn", "enum", "abstract", "service"};
  static const char* const kVerbs[] = {"reads from", "writes orders to", "notifies", "implements",
                                       "extends", "calls", "publishes events to", "uses"};

  std::vector<std::string> persons, systems, externals, containers, components, code;
  std::vector<std::size_t> code_component;       // component index of each class
  std::vector<std::size_t> component_container;  // container index of each component
  std::vector<std::size_t> container_system;     // system index of each container
  const std::size_t person_count = std::max<std::size_t>(1, target_elements / 60);
  const std::size_t external_count = std::max<std::size_t>(1, target_elements / 80);
  for (std::size_t i = 0; i < person_count; ++i)
    persons.push_back(add("person" + std::to_string(i), ElementKind::Person, "User Role " + std::to_string(i), {}));
  for (std::size_t i = 0; i < external_count; ++i)
    externals.push_back(add("ext" + std::to_string(i), ElementKind::External, "Partner API " + std::to_string(i), {}));
  while (m.elements.size() < target_elements) {
    std::size_t s = systems.size();
    systems.push_back(add("sys" + std::to_string(s), ElementKind::SoftwareSystem, "System " + std::to_string(s), {}));
    std::size_t container_n = rng.between(2, 4);
    for (std::size_t c = 0; c < container_n && m.elements.size() < target_elements; ++c) {
      std::string cid = systems.back() + ".c" + std::to_string(c);
      containers.push_back(add(cid, ElementKind::Container, "Container " + std::to_string(c), systems.back()));
      container_system.push_back(s);
      std::size_t component_n = rng.between(2, 5);
      for (std::size_t k = 0; k < component_n && m.elements.size() < target_elements; ++k) {
        std::string kid = cid + ".k" + std::to_string(k);
        components.push_back(add(kid, ElementKind::Component, "Component " + std::to_string(k), cid));
        component_container.push_back(containers.size() - 1);
        std::size_t code_n = rng.between(2, 6);
        for (std::size_t x = 0; x < code_n && m.elements.size() < target_elements; ++x) {
          code.push_back(add(kid + ".Class" + std::to_string(x), ElementKind::Code, "Class" + std::to_string(x) + "Impl",
                             kid, std::string(kTech[rng.between(0, 6)])));
          code_component.push_back(components.size() - 1);
        }
      }
    }
  }

  // Classes grouped for picking a partner at a given distance.
  auto pick_code = [&](std::size_t from, int reach) -> std::size_t {
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::size_t to = rng.between(0, code.size() - 1);
      if (to == from) continue;
      std::size_t a = code_component[from], b = code_component[to];
      bool same_component = a == b;
      bool same_container = component_container[a] == component_container[b];
      bool same_system = container_system[component_container[a]] == container_system[component_container[b]];
      if ((reach == 0 && same_component) || (reach == 1 && !same_component && same_container) ||
          (reach == 2 && !same_container && same_system) || (reach == 3 && !same_system))
        return to;
    }
    return (from + 1) % code.size();
  };
  const std::size_t wanted = target_elements * 12 / 10;
  std::size_t next_id = 0;
  auto relate = [&](const std::string& from, const std::string& to) {
    Relationship r;
    r.id = "rel" + std::to_string(next_id++);
    r.workspace_id = "sidecar";
    r.from_id = from;
    r.to_id = to;
    r.description = std::string(kVerbs[rng.between(0, 7)]);
    m.relationships.push_back(std::move(r));
  };
  for (const std::string& p : persons) relate(p, systems[rng.between(0, systems.size() - 1)]);
  for (const std::string& e : externals) relate(systems[rng.between(0, systems.size() - 1)], e);
  while (m.relationships.size() < wanted && code.size() >= 2) {
    std::size_t from = rng.between(0, code.size() - 1);
    double roll = rng.unit();
    int reach = roll < 0.5 ? 0 : roll < 0.75 ? 1 : roll < 0.92 ? 2 : 3;
    relate(code[from], code[pick_code(from, reach)]);
  }
  return m;
}

// The id of the component that `generate_code_component` fills.
inline constexpr const char* kCodeComponentId = "orders";

// One component with `classes` code classes and 1.2 relationships per class
// among them: mostly associations with descriptions of varying length, some
// "implements" and "extends" towards a few interfaces and base classes, and
// a few classes related to themselves. Classes have two to five members.
inline GeneratedModel generate_code_component(std::size_t classes, std::uint64_t seed = 1) {
  using domain::Element;
  using domain::ElementKind;
  using domain::Relationship;
  GeneratedModel m;
  Lcg rng(seed);
  Element component;
  component.id = kCodeComponentId;
  component.workspace_id = "sidecar";
  component.kind = ElementKind::Component;
  component.name = "Orders";
  m.elements.push_back(component);
  static const char* const kNouns[] = {"Order", "Invoice", "Customer", "Payment", "Shipment", "Ledger", "Cart"};
  static const char* const kRoles[] = {"Service", "Repository", "Controller", "Mapper", "Handler", "Policy"};
  static const char* const kMembers[] = {"+find_by_id(id: int) Order", "-cache_size : int", "+save(order: Order)",
                                         "#retry_count : int", "+total() Money", "-last_seen_at : Instant",
                                         "+apply(event: DomainEvent) bool"};
  static const char* const kVerbs[] = {"reads", "writes orders to", "notifies listeners on change", "calls",
                                       "publishes events to", "uses", "caches results of the lookup in"};
  for (std::size_t i = 0; i < classes; ++i) {
    Element e;
    e.id = "code" + std::to_string(i);
    e.workspace_id = "sidecar";
    e.kind = ElementKind::Code;
    e.parent_id = kCodeComponentId;
    e.name = std::string(kNouns[rng.between(0, 6)]) + kRoles[rng.between(0, 5)] + std::to_string(i);
    std::string members;
    for (std::size_t k = rng.between(2, 5); k > 0; --k) members += std::string(kMembers[rng.between(0, 6)]) + "; ";
    e.description = members;
    m.elements.push_back(std::move(e));
  }
  const std::size_t wanted = classes * 12 / 10;
  for (std::size_t i = 0; i < wanted && classes >= 2; ++i) {
    Relationship r;
    r.id = "rel" + std::to_string(i);
    r.workspace_id = "sidecar";
    const std::size_t from = rng.between(0, classes - 1);
    std::size_t to = rng.between(0, classes - 1);
    const double roll = rng.unit();
    if (roll < 0.08) {
      to = to / 10 * 10;  // every tenth class is an interface or a base class
      r.description = roll < 0.04 ? "implements" : "extends";
    } else if (roll < 0.10) {
      to = from;
      r.description = "delegates to itself";
    } else {
      r.description = std::string(kVerbs[rng.between(0, 6)]);
    }
    r.from_id = "code" + std::to_string(from);
    r.to_id = "code" + std::to_string(to);
    m.relationships.push_back(std::move(r));
  }
  return m;
}

}  // namespace borvane::bench
