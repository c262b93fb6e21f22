// Workspace validation: the empty model, element and relationship findings,
// disconnected elements, systems without scoped decisions, and their order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "element_support.hpp"
#include "validate/validate_model.hpp"

using namespace borvane::domain;
using borvane::validate::ModelSnapshot;
using borvane::validate::validate_model;

namespace {

using K = ElementKind;

// A described element; technology only where asked for.
// A described element (name, description, technology), so that only the
// problem a test sets up is reported.
Element described(std::string id, ElementKind kind, std::optional<std::string> parent = {},
                  std::optional<std::string> technology = "C++") {
  // Names follow "Name " + id and descriptions "what <id> does", so expected messages quote "Name
  // t", and only a test that clears or blanks a field gets a description finding. Technology
  // defaults to "C++".
  Element e = borvane::testing::element(id, kind, std::move(parent), "Name " + id);
  e.description = "what " + e.id + " does";
  e.technology = std::move(technology);
  return e;
}

// Descriptions default to "uses"; passing std::nullopt or blank text is how a test asks for a
// missing-description finding.
Relationship relationship(std::string id, std::string from, std::string to,
                          std::optional<std::string> description = "uses") {
  Relationship r;
  r.id = std::move(id);
  r.workspace_id = "sidecar";
  r.from_id = std::move(from);
  r.to_id = std::move(to);
  r.description = std::move(description);
  return r;
}

// One decision, adr-1, in Proposed status. Only the scope argument varies, with std::nullopt
// standing for a decision scoped to no element.
Decision scoped_to(std::optional<std::string> scope) {
  Decision d;
  d.id = "adr-1";
  d.workspace_id = "sidecar";
  d.scope_element_id = std::move(scope);
  d.title = "Split the shop";
  d.status = DecisionStatus::Proposed;
  return d;
}

// Keeps the problems' order, so comparing the code lists also checks the order in which findings
// are reported.
std::vector<std::string> codes(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.code);
  return out;
}

TEST(ValidateModel, EmptyModelGivesOnlyModelEmpty) {
  ModelSnapshot snapshot;
  // The relationship and the decision point at elements that do not exist. Yet with no elements at
  // all, only model.empty is reported, as an Error at the Landscape layer.
  snapshot.relationships = {relationship("r1", "a", "b", std::nullopt)};
  snapshot.decisions = {scoped_to("s")};
  EXPECT_EQ(validate_model(snapshot), (std::vector<Problem>{{Severity::Error, C4Layer::Landscape, "model.empty",
                                                             std::nullopt, "LANDSCAPE layer: model has no elements",
                                                             std::nullopt}}));
}

TEST(ValidateModel, LonePersonWithoutDescriptionIsNotDisconnected) {
  // A person with no relationships is not reported as disconnected; only the missing description
  // shows, as a Warning at the Context layer.
  Element alice = described("alice", K::Person);
  alice.name = "Alice";
  alice.description.reset();
  EXPECT_EQ(validate_model({{alice}, {}, {}}),
            (std::vector<Problem>{{Severity::Warning, C4Layer::Context, "element.missing_description", "alice",
                                   "CONTEXT layer: person \"Alice\" missing description", std::nullopt}}));
}

TEST(ValidateModel, ConnectedPersonsAndABlankRelationshipDescription) {
  Element a = described("a", K::Person);
  Element b = described("b", K::Person);
  a.description.reset();
  // Whitespace only, spaces or tabs, counts as a missing description for elements and
  // relationships alike. Element findings come before relationship findings, in element order.
  b.description = " \t ";
  const auto problems = validate_model({{a, b}, {relationship("r1", "a", "b", "  ")}, {}});
  EXPECT_EQ(codes(problems), (std::vector<std::string>{"element.missing_description", "element.missing_description",
                                                        "relationship.missing_description"}));
  EXPECT_EQ(problems[2], (Problem{Severity::Warning, C4Layer::Context, "relationship.missing_description", "r1",
                                  "CONTEXT layer: relationship \"r1\" missing description", std::nullopt}));
}

TEST(ValidateModel, MissingTechnologyForEveryKindButPersonAndSystem) {
  // Every element is joined by one of the relationships and "s" has a scoped decision, so only
  // technology findings remain. Person and software system are not asked for one, blank " " counts
  // as missing, and the external element reports at the Context layer.
  const std::vector<Element> elements{described("p", K::Person, std::nullopt, std::nullopt),
                                      described("s", K::SoftwareSystem, std::nullopt, std::nullopt),
                                      described("t", K::Container, "s", std::nullopt),
                                      described("u", K::Component, "t", " "),
                                      described("v", K::Code, "u", std::nullopt),
                                      described("w", K::External, std::nullopt, std::nullopt)};
  const std::vector<Relationship> relationships{relationship("r1", "p", "s"), relationship("r2", "t", "u"),
                                                relationship("r3", "v", "w")};
  const auto problems = validate_model({elements, relationships, {scoped_to("s")}});
  std::vector<std::string> messages;
  for (const Problem& p : problems) messages.push_back(p.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"CONTAINER layer: container \"Name t\" missing technology",
                                                "COMPONENT layer: component \"Name u\" missing technology",
                                                "CODE layer: code \"Name v\" missing technology",
                                                "CONTEXT layer: external \"Name w\" missing technology"}));
  EXPECT_EQ(problems[0].layer, C4Layer::Container);
  EXPECT_EQ(problems[0].severity, Severity::Warning);
  EXPECT_EQ(problems[0].element_id, "t");
}

TEST(ValidateModel, DanglingParentIsAnErrorNamingTheParent) {
  // An empty parent id is looked up like any other and reported as not found; the message quotes
  // the parent even when it is empty.
  const std::vector<Element> elements{described("c1", K::Component, "nowhere"), described("c2", K::Component, "")};
  const auto problems = validate_model({elements, {relationship("r1", "c1", "c2")}, {}});
  EXPECT_EQ(problems, (std::vector<Problem>{
                          {Severity::Error, C4Layer::Component, "element.dangling_parent", "c1",
                           "COMPONENT layer: element \"c1\" parent \"nowhere\" not found", std::nullopt},
                          {Severity::Error, C4Layer::Component, "element.dangling_parent", "c2",
                           "COMPONENT layer: element \"c2\" parent \"\" not found", std::nullopt}}));
}

TEST(ValidateModel, DanglingRelationshipComesBeforeItsMissingDescription) {
  const std::vector<Element> elements{described("a", K::Person), described("b", K::SoftwareSystem)};
  // r1's target does not exist. Its dangling-endpoint Error is listed before its
  // missing-description finding for the same relationship.
  const std::vector<Relationship> relationships{relationship("r0", "a", "b"), relationship("r1", "a", "gone", "")};
  const auto problems = validate_model({elements, relationships, {}});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], (Problem{Severity::Error, C4Layer::Context, "relationship.dangling_endpoint", "r1",
                                  "CONTEXT layer: relationship \"r1\" references missing element", std::nullopt}));
  EXPECT_EQ(problems[1].code, "relationship.missing_description");
  EXPECT_EQ(problems[1].element_id, "r1");
}

TEST(ValidateModel, ParentLinksDoNotConnect) {
  // t has s as its parent, but no relationship touches either, so both are disconnected: a parent
  // link is not a connection. The system reports at the Context layer, the container at the
  // Container layer.
  const std::vector<Element> elements{described("a", K::Person), described("b", K::External),
                                      described("s", K::SoftwareSystem), described("t", K::Container, "s")};
  const auto problems = validate_model({elements, {relationship("r1", "a", "b")}, {scoped_to("s")}});
  ASSERT_EQ(codes(problems), (std::vector<std::string>{"element.disconnected", "element.disconnected"}));
  EXPECT_EQ(problems[0].message, "CONTEXT layer: software_system \"Name s\" is disconnected");
  EXPECT_EQ(problems[1].message, "CONTAINER layer: container \"Name t\" is disconnected");
  EXPECT_EQ(problems[1].layer, C4Layer::Container);
}

TEST(ValidateModel, SystemWithContainersNeedsAScopedDecisionOfAnyStatus) {
  const std::vector<Element> elements{described("s", K::SoftwareSystem), described("t", K::Container, "s")};
  const std::vector<Relationship> relationships{relationship("r1", "s", "t")};
  // A decision whose scope_element_id is the system's id satisfies the check; an unscoped one does
  // not, and the warning lands in the Adr layer.
  EXPECT_TRUE(validate_model({elements, relationships, {scoped_to("s")}}).empty());
  EXPECT_EQ(validate_model({elements, relationships, {scoped_to(std::nullopt)}}),
            (std::vector<Problem>{{Severity::Warning, C4Layer::Adr, "system.missing_decisions", "s",
                                   "ADR layer: software system \"Name s\" has containers but no ADRs scoped to it",
                                   std::nullopt}}));
}

TEST(ValidateModel, SystemWithOnlyComponentChildrenIsNotAskedForDecisions) {
  // Only container children call for a scoped decision; a component child does not, even though no
  // decision is given here.
  const std::vector<Element> elements{described("s", K::SoftwareSystem), described("c", K::Component, "s")};
  EXPECT_TRUE(validate_model({elements, {relationship("r1", "s", "c")}, {}}).empty());
}

TEST(ValidateModel, PassesReportInOrder) {
  Element s = described("s", K::SoftwareSystem);
  s.description.reset();
  // Findings come grouped by pass, not by element: technology, description, disconnection,
  // dangling endpoints, then decisions. "a" is not reported disconnected, so its relationship to a
  // missing element still counts as a connection for it.
  const std::vector<Element> elements{described("a", K::Person),
                                      described("lone", K::External, std::nullopt, std::nullopt), s,
                                      described("t", K::Container, "s")};
  const std::vector<Relationship> relationships{relationship("r1", "a", "missing"), relationship("r2", "s", "t")};
  EXPECT_EQ(codes(validate_model({elements, relationships, {}})),
            (std::vector<std::string>{"element.missing_technology", "element.missing_description",
                                      "element.disconnected", "relationship.dangling_endpoint",
                                      "system.missing_decisions"}));
}

}  // namespace
