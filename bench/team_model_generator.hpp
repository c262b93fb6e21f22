#pragma once
// Models shaped like a real team's architecture, for benchmarks and property
// tests of the all-layers view. Unlike `generate_nested_model` (every leaf a
// class at depth 3, most relationships inside one component), these have:
// - long names made of domain words ("Inventory Message Broker");
// - groups of 1 to 17 children, many with a single child, and leaves at every
//   depth (a system or container without children is a leaf);
// - about half of the relationships between different top-level boxes, about
//   a quarter to or from a group, about a fifth of persons and externals.
// Three profiles: `generate_team_model` (many systems, nested),
// `generate_landscape_model` (hundreds of top-level boxes, no nesting) and
// `generate_large_system_model` (one big system with a few persons and
// externals around it). The same size and seed always give the same model.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model_generator.hpp"

namespace borvane::bench {

namespace team {

inline constexpr const char* kDomains[] = {
    "Inventory", "Customer Account", "Billing", "Order", "Payment", "Shipping", "Product Catalog", "Pricing",
    "Identity", "Notification", "Analytics", "Search", "Recommendation", "Fulfilment", "Returns", "Loyalty",
    "Fraud Detection", "Reporting", "General Ledger", "Subscription", "Warehouse", "Content", "Marketing Campaign",
    "Tax Calculation", "Supplier", "Audit", "Document", "Scheduling", "Customer Support", "Data Platform"};
inline constexpr const char* kSystemWords[] = {"Platform", "Management System", "Suite", "Hub", "System"};
inline constexpr const char* kContainerWords[] = {"Service", "API", "Message Broker", "Database", "Web Application",
                                                  "Worker", "Gateway", "Scheduler", "Cache", "Event Store",
                                                  "Mobile App", "Batch Job"};
inline constexpr const char* kComponentWords[] = {"Controller", "Repository", "Event Handler", "Validator",
                                                  "Mapper", "Client", "Policy Engine", "Projection",
                                                  "Facade", "Importer", "Exporter", "Query Service"};
inline constexpr const char* kCodeWords[] = {"Service", "Repository", "Handler", "Factory", "Adapter", "Port",
                                             "Command", "Event", "Mapper", "Policy"};
inline constexpr const char* kPersons[] = {"Customer", "Customer Support Agent", "Warehouse Operator",
                                           "Finance Controller", "Store Administrator", "Marketing Manager",
                                           "Delivery Driver", "Data Analyst", "Security Officer", "Supplier"};
inline constexpr const char* kExternals[] = {"Payment Provider", "Email Delivery Service", "Tax Authority Gateway",
                                             "Carrier Tracking API", "Identity Provider", "Credit Bureau",
                                             "SMS Gateway", "Maps Service", "Bank Transfer Network",
                                             "Analytics Vendor"};
inline constexpr const char* kVerbs[] = {"Reads customer data from", "Publishes order events to", "Sends invoices via",
                                         "Looks up prices in", "Stores documents in", "Authenticates users with",
                                         "Requests shipments from", "Notifies", "Uses", "Synchronises stock with",
                                         "Charges cards through", "Queries"};

template <std::size_t N>
const char* pick(Lcg& rng, const char* const (&words)[N]) {
  return words[rng.between(0, N - 1)];
}

// Children per group: a single child a third of the time, otherwise 2 to 17
// with small counts more likely.
inline std::size_t child_count(Lcg& rng, std::size_t most) {
  if (rng.unit() < 0.33) return 1;
  std::size_t n = 2 + static_cast<std::size_t>(rng.unit() * rng.unit() * 16.0);
  return n < most ? n : most;
}

// Builds elements and relationships; remembers which elements are groups,
// persons and externals, and the top-level box of every element.
class Builder {
 public:
  explicit Builder(std::uint64_t seed) : rng(seed) {}

  Lcg rng;
  GeneratedModel model;
  std::vector<std::size_t> top_of;  // element index -> index of its top-level box
  std::vector<std::size_t> parent_index;
  std::vector<bool> is_group;
  std::vector<std::size_t> persons, externals, systems, inner;  // inner: below the top level

  std::size_t add(domain::ElementKind kind, std::string name, std::optional<std::size_t> parent) {
    domain::Element e;
    std::size_t index = model.elements.size();
    e.id = id_prefix(kind) + std::to_string(index);
    e.workspace_id = "sidecar";
    e.kind = kind;
    e.name = std::move(name);
    if (parent) {
      e.parent_id = model.elements[*parent].id;
      is_group[*parent] = true;
    }
    if (kind == domain::ElementKind::Code) e.technology = rng.unit() < 0.3 ? "interface" : "class";
    model.elements.push_back(std::move(e));
    top_of.push_back(parent ? top_of[*parent] : index);
    parent_index.push_back(parent ? *parent : index);
    is_group.push_back(false);
    return index;
  }

  void relate(std::size_t from, std::size_t to) {
    if (from == to) return;
    domain::Relationship r;
    r.id = "rel" + std::to_string(model.relationships.size());
    r.workspace_id = "sidecar";
    r.from_id = model.elements[from].id;
    r.to_id = model.elements[to].id;
    r.description = std::string(pick(rng, kVerbs));
    model.relationships.push_back(std::move(r));
  }

  std::size_t any(const std::vector<std::size_t>& from) { return from[rng.between(0, from.size() - 1)]; }

 private:
  static std::string id_prefix(domain::ElementKind kind) {
    switch (kind) {
      case domain::ElementKind::Person: return "person";
      case domain::ElementKind::SoftwareSystem: return "sys";
      case domain::ElementKind::Container: return "ctr";
      case domain::ElementKind::Component: return "cmp";
      case domain::ElementKind::Code: return "code";
      case domain::ElementKind::External: return "ext";
    }
    return "el";
  }
};

// Fills one system with containers, components and classes until the model
// has `target` elements; a group's children are cut off when it is reached.
inline void fill_system(Builder& b, std::size_t system, std::size_t target, double leaf_system_share) {
  using domain::ElementKind;
  if (b.rng.unit() < leaf_system_share) return;  // a system without containers
  const std::size_t containers = child_count(b.rng, 17);
  for (std::size_t c = 0; c < containers && b.model.elements.size() < target; ++c) {
    std::string name = std::string(pick(b.rng, kDomains)) + " " + pick(b.rng, kContainerWords);
    std::size_t container = b.add(ElementKind::Container, name, system);
    b.inner.push_back(container);
    if (b.rng.unit() < 0.35) continue;  // a container without components
    const std::size_t components = child_count(b.rng, 12);
    for (std::size_t k = 0; k < components && b.model.elements.size() < target; ++k) {
      std::string cname = std::string(pick(b.rng, kDomains)) + " " + pick(b.rng, kComponentWords);
      std::size_t component = b.add(ElementKind::Component, cname, container);
      b.inner.push_back(component);
      if (b.rng.unit() < 0.5) continue;  // a component without classes
      const std::size_t classes = child_count(b.rng, 8);
      for (std::size_t x = 0; x < classes && b.model.elements.size() < target; ++x) {
        std::string word = pick(b.rng, kDomains);
        std::string compact;
        for (char ch : word)
          if (ch != ' ') compact += ch;
        b.inner.push_back(b.add(ElementKind::Code, compact + pick(b.rng, kCodeWords), component));
      }
    }
  }
}

inline void add_persons_and_externals(Builder& b, std::size_t persons, std::size_t externals) {
  for (std::size_t i = 0; i < persons; ++i)
    b.persons.push_back(b.add(domain::ElementKind::Person, std::string(kPersons[i % 10]) +
                                                              (i >= 10 ? " " + std::to_string(i / 10 + 1) : ""),
                              std::nullopt));
  for (std::size_t i = 0; i < externals; ++i)
    b.externals.push_back(b.add(domain::ElementKind::External, std::string(kExternals[i % 10]) +
                                                                  (i >= 10 ? " " + std::to_string(i / 10 + 1) : ""),
                                std::nullopt));
}

// About 1.2 relationships per element: a fifth of persons and externals,
// a sixth to or from a group, the rest between leaf boxes, most of them
// inside one top-level box, so that about half of all relationships cross
// between top-level boxes.
inline void relate_team(Builder& b, std::size_t wanted) {
  std::vector<std::size_t> groups, leaves;
  std::vector<std::vector<std::size_t>> leaves_under(b.model.elements.size());
  for (std::size_t i = 0; i < b.model.elements.size(); ++i) {
    auto kind = b.model.elements[i].kind;
    if (kind == domain::ElementKind::Person || kind == domain::ElementKind::External) continue;
    if (b.is_group[i]) {
      groups.push_back(i);
    } else {
      leaves.push_back(i);
      leaves_under[b.top_of[i]].push_back(i);
    }
  }
  if (leaves.empty()) return;
  auto any_box = [&] { return groups.empty() || b.rng.unit() < 0.75 ? b.any(leaves) : b.any(groups); };
  std::size_t guard = 0;
  while (b.model.relationships.size() < wanted && guard++ < wanted * 20) {
    double roll = b.rng.unit();
    if (roll < 0.12 && !b.persons.empty()) {
      b.relate(b.any(b.persons), b.rng.unit() < 0.5 || b.inner.empty() ? b.any(b.systems) : b.any(b.inner));
    } else if (roll < 0.21 && !b.externals.empty()) {
      b.relate(any_box(), b.any(b.externals));
    } else if (roll < 0.37 && !groups.empty()) {
      std::size_t group = b.any(groups);
      std::size_t other = any_box();
      if (b.parent_index[other] == group) continue;
      if (b.rng.unit() < 0.5) b.relate(group, other);
      else b.relate(other, group);
    } else {
      std::size_t from = b.any(leaves);
      const auto& near = leaves_under[b.top_of[from]];
      std::size_t to = near.size() > 1 && b.rng.unit() < 0.7 ? b.any(near) : b.any(leaves);
      b.relate(from, to);
    }
  }
}

}  // namespace team

// Many systems with containers, components and classes of varied shape.
inline GeneratedModel generate_team_model(std::size_t target_elements, std::uint64_t seed = 1) {
  team::Builder b(seed);
  team::add_persons_and_externals(b, std::max<std::size_t>(2, target_elements / 40),
                                  std::max<std::size_t>(2, target_elements / 30));
  while (b.model.elements.size() < target_elements) {
    std::string name = std::string(team::pick(b.rng, team::kDomains)) + " " + team::pick(b.rng, team::kSystemWords);
    std::size_t system = b.add(domain::ElementKind::SoftwareSystem, name, std::nullopt);
    b.systems.push_back(system);
    team::fill_system(b, system, target_elements, 0.15);
  }
  team::relate_team(b, target_elements * 12 / 10);
  return std::move(b.model);
}

// An enterprise landscape: top-level systems, persons and externals only.
inline GeneratedModel generate_landscape_model(std::size_t boxes, std::uint64_t seed = 1) {
  team::Builder b(seed);
  team::add_persons_and_externals(b, std::max<std::size_t>(1, boxes / 25), std::max<std::size_t>(1, boxes / 15));
  while (b.model.elements.size() < boxes) {
    std::string name = std::string(team::pick(b.rng, team::kDomains)) + " " + team::pick(b.rng, team::kSystemWords);
    b.systems.push_back(b.add(domain::ElementKind::SoftwareSystem, name + " " + std::to_string(b.systems.size()),
                              std::nullopt));
  }
  team::relate_team(b, boxes * 12 / 10);
  return std::move(b.model);
}

// One large system with everything inside it, and a few persons and
// externals around it.
inline GeneratedModel generate_large_system_model(std::size_t target_elements, std::uint64_t seed = 1) {
  team::Builder b(seed);
  team::add_persons_and_externals(b, 4, 5);
  std::size_t system = b.add(domain::ElementKind::SoftwareSystem, "Commerce Platform", std::nullopt);
  b.systems.push_back(system);
  while (b.model.elements.size() < target_elements) team::fill_system(b, system, target_elements, 0.0);
  team::relate_team(b, target_elements * 12 / 10);
  return std::move(b.model);
}

}  // namespace borvane::bench
