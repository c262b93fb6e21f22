// The C4 baseline policy: parent placement, the atom-edge switch, the two
// kind-pair tables, decision forbid rules, the model scan and write blocking.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "element_support.hpp"
#include "policy/baseline_policy.hpp"

using namespace borvane::domain;
using namespace borvane::policy;

namespace {

// Name of the environment variable behind the atom-edge switch; atom_edges_strict reads it afresh
// on each call, as FollowsChangesBetweenCalls shows.
constexpr const char* kVar = "BORVANE_C4_ATOM_EDGES";
// Tail that atom-mode kind-pair errors carry; PolicyRelationshipPairs expects it exactly when the
// case is in atom mode and the problem is an Error, so plain-mode errors and warnings never end
// with it.
const std::string kSuffix =
    " (V1 atom canon: use code/external/person/system; BORVANE_C4_ATOM_EDGES=0 for legacy)";

// Sets (or with null, unsets) the atom-edge switch for one test and restores
// the previous value afterwards.
class AtomEdgesEnv {
 public:
  // The old value is copied into saved_ before setenv, because the pointer getenv returns may not
  // stay valid once the environment is changed.
  explicit AtomEdgesEnv(const char* value) {
    if (const char* old = std::getenv(kVar)) saved_ = old;
    // A null value unsets the variable, which is how tests reach the unset default (strict atom
    // mode).
    if (value) setenv(kVar, value, 1);
    else unsetenv(kVar);
  }
  // Restores whatever the variable held when the guard was built, even if the test called setenv
  // itself in between, as FollowsChangesBetweenCalls does.
  ~AtomEdgesEnv() {
    if (saved_) setenv(kVar, saved_->c_str(), 1);
    else unsetenv(kVar);
  }
  // Not copyable, so each guard's saved value is restored by exactly one destructor.
  AtomEdgesEnv(const AtomEdgesEnv&) = delete;
  AtomEdgesEnv& operator=(const AtomEdgesEnv&) = delete;

 private:
  // Empty when the variable was unset beforehand, so the destructor unsets it rather than setting
  // it to an empty string; that difference matters because "" is itself a tested switch value.
  std::optional<std::string> saved_;
};

using borvane::testing::element;

// Builds a bare relationship in the fixed "sidecar" workspace; only ids and ends are set, which is
// all scan_model's tests need.
Relationship relationship(std::string id, std::string from, std::string to) {
  Relationship r;
  r.id = std::move(id);
  r.workspace_id = "sidecar";
  r.from_id = std::move(from);
  r.to_id = std::move(to);
  return r;
}

// A decision whose policy forbids person → software_system.
Decision forbidding(std::string id, DecisionStatus status, PolicyMode mode, Severity severity = Severity::Error) {
  Decision d;
  d.id = std::move(id);
  d.workspace_id = "sidecar";
  d.title = "No direct access";
  d.status = status;
  // A single forbid rule with code "no_direct"; a match is reported with code "policy.no_direct",
  // the rule's text as the message and the decision id as adr_id (see
  // AuditRuleReportsAnErrorThatDoesNotBlock).
  d.policy = AdrPolicy{mode, {AdrForbidRule{ElementKind::Person, ElementKind::SoftwareSystem, "no_direct", severity,
                                            "people go through the portal"}}};
  return d;
}

// An Error problem on "r1" at the Context layer; only adr_id varies, and it decides which
// decision, if any, blocks_write may treat as excusing it.
Problem error_for(std::optional<std::string> adr_id) {
  return {Severity::Error, C4Layer::Context, "policy.x", "r1", "m", std::move(adr_id)};
}

// --- parents ---------------------------------------------------------------

struct ParentCase {
  ElementKind child;
  std::optional<ElementKind> parent;
  const char* message;  // empty: allowed
};

// Printed in test listings in place of the bytes of the case.
void PrintTo(const ParentCase& c, std::ostream* os) {
  *os << c.child.text() << " under " << (c.parent ? c.parent->text() : "nothing");
}

class PolicyParent : public ::testing::TestWithParam<ParentCase> {};

// The child gets parent id "p" only when the case names a parent kind; otherwise it has no parent
// id and check_parent receives nullptr.
TEST_P(PolicyParent, AllowsOrReportsThePlacement) {
  const ParentCase& c = GetParam();
  const Element child = element("child", c.child, c.parent ? std::optional<std::string>("p") : std::nullopt);
  const std::optional<Element> parent = c.parent ? std::optional(element("p", *c.parent)) : std::nullopt;
  // A null parent is what the table expects to be reported as "empty/invalid parent" for
  // containers and components, and as needing a component parent for code.
  const auto problems = check_parent(child, parent ? &*parent : nullptr);
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(problems.empty());
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, c.message);
  // The reported layer follows the child's kind through layer_of_kind, not the parent's.
  EXPECT_EQ(problems[0].layer, layer_of_kind(c.child));
}

using K = ElementKind;
// Person, software_system and external are allowed at the top; external may also sit under
// software_system but not under component, and no kind may be placed under its own kind.
INSTANTIATE_TEST_SUITE_P(
    PolicyPlacements, PolicyParent,
    ::testing::Values(
        ParentCase{K::Container, K::SoftwareSystem, ""},
        ParentCase{K::Container, K::Container, "C4 baseline: container cannot be parent of container"},
        ParentCase{K::Container, std::nullopt, "C4 baseline: container must not have empty/invalid parent"},
        ParentCase{K::Component, K::Container, ""},
        ParentCase{K::Component, K::SoftwareSystem, "C4 baseline: software_system cannot be parent of component"},
        ParentCase{K::Component, std::nullopt, "C4 baseline: component must not have empty/invalid parent"},
        ParentCase{K::Code, K::Component, ""},
        ParentCase{K::Code, K::Code, "C4 baseline: code cannot be parent of code"},
        ParentCase{K::Code, std::nullopt, "C4 baseline: code elements must have a component parent"},
        ParentCase{K::External, std::nullopt, ""},
        ParentCase{K::External, K::SoftwareSystem, ""},
        ParentCase{K::External, K::Component,
                   "C4 baseline: external may only sit at context or under software_system (not under component)"},
        ParentCase{K::Person, std::nullopt, ""},
        ParentCase{K::Person, K::External, "C4 baseline: external cannot be parent of person"},
        ParentCase{K::SoftwareSystem, std::nullopt, ""},
        ParentCase{K::SoftwareSystem, K::SoftwareSystem,
                   "C4 baseline: software_system cannot be parent of software_system"}),
    [](const auto& info) {
      const ParentCase& c = info.param;
      // Test names like "<child>_under_<parent>" or "<child>_at_top"; each child/parent pair
      // appears once in the table, so the names stay unique as gtest requires.
      return std::string(c.child.text()) + (c.parent ? "_under_" + std::string(c.parent->text()) : "_at_top");
    });

// With a real parent pointer the problem names the child's id, takes the child's layer and has no
// adr_id; the parent's own parent "sys" plays no part.
TEST(PolicyParentProblem, NamesTheChildAsAnErrorWithoutDecision) {
  const Element child = element("api", K::Container, "db");
  const Element parent = element("db", K::Container, "sys");
  const auto problems = check_parent(child, &parent);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], (Problem{Severity::Error, C4Layer::Container, "policy.baseline.illegal_parent", "api",
                                  "C4 baseline: container cannot be parent of container", std::nullopt}));
}

// --- the atom-edge switch ---------------------------------------------------

struct SwitchCase {
  const char* value;  // null: unset
  // Expected result of atom_edges_strict for that value.
  bool strict;
};

// Quoted through PrintToString so blank and padded values stay visible in test output.
void PrintTo(const SwitchCase& c, std::ostream* os) {
  if (c.value == nullptr)
    *os << "unset";
  else
    *os << ::testing::PrintToString(std::string(c.value));
}

class PolicyAtomEdges : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PolicyAtomEdges, IsOnUnlessSwitchedOff) {
  AtomEdgesEnv env(GetParam().value);
  // The failure message repeats the raw value, since whitespace-only cases are hard to tell apart
  // otherwise.
  EXPECT_EQ(atom_edges_strict(), GetParam().strict) << (GetParam().value ? GetParam().value : "(unset)");
}

// A test name for the switch value: letters and digits kept, anything else
// as "_"; the index in front keeps the names apart.
std::string switch_case_name(const SwitchCase& c) {
  if (c.value == nullptr) return "unset";
  std::string name;
  for (const char* p = c.value; *p != '\0'; ++p) {
    // Cast to unsigned char first, since isalnum is undefined for negative char values; bytes at
    // or above 0x80 become '_' whatever the locale, so " OFF " yields "_OFF_".
    const unsigned char ch = static_cast<unsigned char>(*p);
    name += (ch < 0x80 && std::isalnum(ch)) ? static_cast<char>(ch) : '_';
  }
  // An empty value would give an empty name, so it is called "empty"; the index prefix keeps cases
  // such as "   " ("___") distinct from any other value of underscores.
  return name.empty() ? "empty" : name;
}

// Unset, empty and blank values leave strict mode on; off-words match case-insensitively after
// trimming surrounding white space, but "o ff" with an inner space, "2", "yes" and "off" followed
// by a non-ASCII byte do not switch it off.
INSTANTIATE_TEST_SUITE_P(PolicySwitchValues, PolicyAtomEdges,
                         ::testing::Values(SwitchCase{nullptr, true}, SwitchCase{"", true}, SwitchCase{"   ", true},
                                           SwitchCase{" OFF ", false}, SwitchCase{"0", false},
                                           SwitchCase{"No", false}, SwitchCase{"FALSE", false},
                                           SwitchCase{"\xE3\x80\x80off\t", false},  // U+3000 is white space
                                           SwitchCase{"2", true}, SwitchCase{"yes", true},
                                           SwitchCase{"o ff", true}, SwitchCase{"off\xFF", true}),
                         [](const auto& info) { return std::to_string(info.index) + "_" + switch_case_name(info.param); });

// No caching: changing the variable between two calls changes the answer, and the guard's
// destructor still restores the original value afterwards.
TEST(PolicyAtomEdgesRead, FollowsChangesBetweenCalls) {
  AtomEdgesEnv env("off");
  EXPECT_FALSE(atom_edges_strict());
  setenv(kVar, "on", 1);
  EXPECT_TRUE(atom_edges_strict());
}

// --- relationship kind pairs ------------------------------------------------

TEST(PolicyRelationship, ContainerPairIsBlockedInAtomModeWithTheSuffix) {
  AtomEdgesEnv env(nullptr);
  // Both containers share parent "s" and no decisions apply, so the only problem comes from the
  // kind-pair table; it is reported against the relationship id, not an element.
  const auto problems =
      check_relationship(element("a", K::Container, "s"), element("b", K::Container, "s"), "r1", {});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], (Problem{Severity::Error, C4Layer::Container, "policy.baseline.illegal_kinds", "r1",
                                  "C4 baseline: container \xE2\x86\x92 container is not allowed" + kSuffix,
                                  std::nullopt}));
  // An Error with no adr_id is never excused, so the write is blocked.
  EXPECT_TRUE(blocks_write(problems, {}));
}

TEST(PolicyRelationship, ContainerPairOnlyWarnsWithAtomEdgesOff) {
  // "0" selects the legacy table, where the same pair is only a Warning without the suffix, and
  // warnings never block.
  AtomEdgesEnv env("0");
  const auto problems =
      check_relationship(element("a", K::Container, "s"), element("b", K::Container, "s"), "r1", {});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], (Problem{Severity::Warning, C4Layer::Container, "policy.baseline.non_atom_endpoint", "r1",
                                  "Non-atom relationship container \xE2\x86\x92 container (prefer code/external); "
                                  "writes blocked unless BORVANE_C4_ATOM_EDGES=0",
                                  std::nullopt}));
  EXPECT_FALSE(blocks_write(problems, {}));
}

struct PairCase {
  ElementKind from;
  ElementKind to;
  // Passed straight to check_relationship_mode, so the table used depends on this flag rather than
  // on the environment.
  bool atom;
  const char* code;  // empty: allowed
  C4Layer layer;
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.from.text() << " -> " << c.to.text() << (c.atom ? " (atom edges)" : " (atom edges off)");
}

class PolicyRelationshipPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(PolicyRelationshipPairs, FollowTheTableOfTheMode) {
  AtomEdgesEnv env(nullptr);
  const PairCase& c = GetParam();
  // Only the two kinds go in: no elements, parents or decisions, so the result is the table cell
  // alone.
  const auto problems = check_relationship_mode(c.from, c.to, "r", {}, c.atom);
  if (std::string(c.code).empty()) {
    EXPECT_TRUE(problems.empty());
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].code, c.code);
  EXPECT_EQ(problems[0].layer, c.layer);
  // Suffixed exactly for atom-mode errors: plain-mode errors such as software_system to code end
  // without it, and non-atom warnings never have it.
  const bool suffixed = problems[0].message.ends_with(kSuffix);
  EXPECT_EQ(suffixed, c.atom && problems[0].severity == Severity::Error);
}

constexpr const char* kIllegal = "policy.baseline.illegal_kinds";
constexpr const char* kNonAtom = "policy.baseline.non_atom_endpoint";
// Person to software_system and code to external or code are allowed in both modes; person to
// person is an error in atom mode and only a non-atom warning otherwise; in these rows component
// and code sources report their own layer and the container source reports Container.
INSTANTIATE_TEST_SUITE_P(
    PolicyCells, PolicyRelationshipPairs,
    ::testing::Values(PairCase{K::Person, K::SoftwareSystem, true, "", C4Layer::Context},
                      PairCase{K::Person, K::SoftwareSystem, false, "", C4Layer::Context},
                      PairCase{K::SoftwareSystem, K::Person, true, "", C4Layer::Context},
                      PairCase{K::Code, K::External, true, "", C4Layer::Context},
                      PairCase{K::External, K::Code, false, "", C4Layer::Context},
                      PairCase{K::Code, K::Code, true, "", C4Layer::Context},
                      PairCase{K::Person, K::Person, true, kIllegal, C4Layer::Context},
                      PairCase{K::Person, K::Person, false, kNonAtom, C4Layer::Context},
                      PairCase{K::External, K::Container, true, kIllegal, C4Layer::Context},
                      PairCase{K::External, K::Component, false, kNonAtom, C4Layer::Context},
                      PairCase{K::Component, K::External, true, kIllegal, C4Layer::Component},
                      PairCase{K::Component, K::External, false, kNonAtom, C4Layer::Component},
                      PairCase{K::SoftwareSystem, K::Code, false, kIllegal, C4Layer::Context},
                      PairCase{K::Container, K::Code, false, kIllegal, C4Layer::Container},
                      PairCase{K::Code, K::Person, true, kIllegal, C4Layer::Code},
                      PairCase{K::Code, K::Component, false, kIllegal, C4Layer::Code}),
    [](const auto& info) {
      const PairCase& c = info.param;
      // Each from/to/mode triple appears once, so names such as "<from>_to_<to>_atom" are unique.
      return std::string(c.from.text()) + "_to_" + std::string(c.to.text()) + (c.atom ? "_atom" : "_plain");
    });

// --- decision forbid rules --------------------------------------------------

TEST(PolicyDecisionRules, AuditRuleReportsAnErrorThatDoesNotBlock) {
  AtomEdgesEnv env(nullptr);
  const std::vector<Decision> decisions{forbidding("adr-1", DecisionStatus::Accepted, PolicyMode::Audit)};
  // Person to software_system passes the baseline in both modes, so the decision's rule is the
  // only problem.
  const auto problems = check_relationship(element("u", K::Person), element("s", K::SoftwareSystem), "r1", decisions);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], (Problem{Severity::Error, C4Layer::Context, "policy.no_direct", "r1",
                                  "people go through the portal", "adr-1"}));
  // The error names an Audit-mode decision, which excuses it from blocking.
  EXPECT_FALSE(blocks_write(problems, decisions));
}

TEST(PolicyDecisionRules, EnforceRuleBlocks) {
  // No guard is needed: the person to software_system pair is allowed in either mode, so only the
  // Enforce decision produces the blocking error.
  const std::vector<Decision> decisions{forbidding("adr-1", DecisionStatus::Accepted, PolicyMode::Enforce)};
  const auto problems = check_relationship(element("u", K::Person), element("s", K::SoftwareSystem), "r1", decisions);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(blocks_write(problems, decisions));
}

TEST(PolicyDecisionRules, OnlyAcceptedDecisionsAndMatchingPairsCount) {
  // Proposed and Deprecated decisions are ignored even in Enforce mode.
  const std::vector<Decision> decisions{forbidding("adr-1", DecisionStatus::Proposed, PolicyMode::Enforce),
                                        forbidding("adr-2", DecisionStatus::Deprecated, PolicyMode::Enforce)};
  EXPECT_TRUE(check_relationship(element("u", K::Person), element("s", K::SoftwareSystem), "r1", decisions).empty());
  const std::vector<Decision> accepted{forbidding("adr-3", DecisionStatus::Accepted, PolicyMode::Enforce)};
  // Rules match by direction: a rule forbidding person to software_system says nothing about
  // software_system to person.
  EXPECT_TRUE(check_relationship_mode(K::SoftwareSystem, K::Person, "r1", accepted, true).empty());
}

TEST(PolicyDecisionRules, FollowTheBaselineProblemInDecisionOrder) {
  AtomEdgesEnv env(nullptr);
  Decision first = forbidding("adr-b", DecisionStatus::Accepted, PolicyMode::Audit, Severity::Warning);
  Decision second = forbidding("adr-a", DecisionStatus::Accepted, PolicyMode::Enforce, Severity::Info);
  // Both rules now forbid container to software_system; policy is optional, hence the arrow.
  for (Decision* d : {&first, &second}) d->policy->forbid[0].from_kind = K::Container;
  // In plain mode the baseline non-atom warning comes first, then one problem per matching rule in
  // vector order (adr-b before adr-a), each with its rule's severity and the source kind's layer.
  const auto problems = check_relationship_mode(K::Container, K::SoftwareSystem, "r1", {first, second}, false);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].code, kNonAtom);
  EXPECT_EQ(problems[1].adr_id, "adr-b");
  EXPECT_EQ(problems[1].severity, Severity::Warning);
  EXPECT_EQ(problems[1].layer, C4Layer::Container);
  EXPECT_EQ(problems[2].adr_id, "adr-a");
  EXPECT_EQ(problems[2].severity, Severity::Info);
}

// --- write blocking ---------------------------------------------------------

TEST(PolicyBlocksWrite, OnlyUnexcusedErrorsBlock) {
  const std::vector<Decision> decisions{forbidding("audit", DecisionStatus::Accepted, PolicyMode::Audit),
                                        forbidding("enforce", DecisionStatus::Accepted, PolicyMode::Enforce)};
  Decision no_policy = forbidding("bare", DecisionStatus::Accepted, PolicyMode::Audit);
  // An accepted decision that carries no policy at all.
  no_policy.policy.reset();
  std::vector<Decision> with_bare = decisions;
  with_bare.push_back(no_policy);
  Problem warning = error_for(std::nullopt);
  warning.severity = Severity::Warning;

  EXPECT_FALSE(blocks_write({}, decisions));
  EXPECT_FALSE(blocks_write({warning}, decisions));
  // An error tied to an accepted Audit decision is excused.
  EXPECT_FALSE(blocks_write({error_for("audit")}, decisions));
  EXPECT_TRUE(blocks_write({error_for(std::nullopt)}, decisions));
  EXPECT_TRUE(blocks_write({error_for("enforce")}, decisions));
  // An adr_id naming no known decision excuses nothing.
  EXPECT_TRUE(blocks_write({error_for("missing")}, decisions));
  // Being accepted is not enough: without a policy there is no Audit mode to excuse the error.
  EXPECT_TRUE(blocks_write({error_for("bare")}, with_bare));
  // A single unexcused error blocks the write however many others are excused.
  EXPECT_TRUE(blocks_write({error_for("audit"), error_for(std::nullopt)}, decisions));
}

// --- the whole-model scan ---------------------------------------------------

TEST(PolicyScan, UsesLegacyRulesEvenWithAtomEdgesOn) {
  // Even with the switch on, scan_model applies the legacy table: container to container is only a
  // warning and code to person an error without the suffix.
  AtomEdgesEnv env("on");
  // Every placement here is legal, so the two problems both come from relationships.
  const std::vector<Element> elements{element("a", K::Container, "s"), element("b", K::Container, "s"),
                                      element("c", K::Code, "x"), element("p", K::Person),
                                      element("s", K::SoftwareSystem), element("x", K::Component, "b")};
  const std::vector<Relationship> relationships{relationship("r1", "a", "b"), relationship("r2", "c", "p")};
  const auto problems = scan_model(elements, relationships, {});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].code, kNonAtom);
  EXPECT_EQ(problems[0].severity, Severity::Warning);
  EXPECT_EQ(problems[1].code, kIllegal);
  EXPECT_EQ(problems[1].message, "C4 baseline: code \xE2\x86\x92 person is not allowed");
}

TEST(PolicyScan, ReportsParentsFirstAndSkipsRelationshipsWithAMissingEnd) {
  // "ghost" names no element, so container "a" is reported as having an invalid parent; person "p"
  // under a container is also reported.
  const std::vector<Element> elements{element("a", K::Container, "ghost"), element("p", K::Person, "a"),
                                      element("q", K::Person)};
  // "r1" points at a missing element and is skipped without a problem; "r2" gives a legacy
  // non-atom warning.
  const std::vector<Relationship> relationships{relationship("r1", "p", "gone"), relationship("r2", "p", "q")};
  const auto problems = scan_model(elements, relationships, {});
  // All parent problems come before any relationship problem.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].message, "C4 baseline: container must not have empty/invalid parent");
  EXPECT_EQ(problems[0].element_id, "a");
  EXPECT_EQ(problems[1].message, "C4 baseline: container cannot be parent of person");
  EXPECT_EQ(problems[2].element_id, "r2");
  EXPECT_EQ(problems[2].code, kNonAtom);
}

// Each "s" entry is still checked on its own, and both pass: the first is a container under
// software system "t", the second a top-level software system.
TEST(PolicyScan, LaterElementWithTheSameIdWinsTheIndex) {
  const std::vector<Element> elements{element("s", K::Container, "t"), element("t", K::SoftwareSystem),
                                      element("c", K::Container, "s"), element("s", K::SoftwareSystem)};
  // "c" sits under "s", which names a container first and a software system
  // last; the last one is its parent, so nothing is reported.
  EXPECT_TRUE(scan_model(elements, {}, {}).empty());
}

}  // namespace
