// The arrangement of the top-level boxes: a short or square top level stays
// in the row; a long one is packed in shelves, persons in a column at the
// left, related boxes near each other, every channel as wide as it asked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/element.hpp"
#include "scene/nested/cell.hpp"
#include "scene/nested/model_maps.hpp"
#include "scene/nested/top_level.hpp"

namespace borvane::scene::nested {
namespace {

Cell leaf(std::string id, ElementKind kind, double w = 200, double h = 72) {
  Cell c;
  c.id = std::move(id);
  c.kind = kind;
  c.w = w;
  c.h = h;
  return c;
}

domain::Relationship rel(std::string from, std::string to) {
  domain::Relationship r;
  r.id = from + "-" + to;
  r.from_id = std::move(from);
  r.to_id = std::move(to);
  return r;
}

// Forty systems of varied sizes, a hub related to every tenth of them, and
// three persons using some.
struct Landscape {
  std::vector<Cell> roots;
  std::vector<domain::Relationship> relationships;
  Landscape() {
    for (int p = 0; p < 3; ++p) roots.push_back(leaf("p" + std::to_string(p), ElementKind::Person, 160));
    for (int s = 0; s < 40; ++s)
      roots.push_back(leaf("s" + std::to_string(s), ElementKind::SoftwareSystem, 200 + (s % 4) * 60, 72 + (s % 5) * 40));
    for (int s = 1; s < 40; s += 10) relationships.push_back(rel("s0", "s" + std::to_string(s)));
    for (int p = 0; p < 3; ++p) relationships.push_back(rel("p" + std::to_string(p), "s" + std::to_string(5 + p * 10)));
  }
  TopLevelAffinity affinity() const { return TopLevelAffinity(roots, relationships, ModelMaps{}); }
};

bool apart(const Cell& a, const Cell& b, double gap) {
  return a.x + a.w + gap <= b.x + 0.5 || b.x + b.w + gap <= a.x + 0.5 || a.y + a.h + gap <= b.y + 0.5 ||
         b.y + b.h + gap <= a.y + 0.5;
}

double distance(const Cell& a, const Cell& b) {
  return std::abs(a.x + a.w / 2 - b.x - b.w / 2) + std::abs(a.y + a.h / 2 - b.y - b.h / 2);
}

TEST(TopLevel, ALongTopLevelIsPackedInShelvesWithPersonsAtTheLeft) {
  Landscape l;
  const auto shelves = arrange_top_level(l.roots, l.affinity(), 64);
  ASSERT_TRUE(shelves.has_value());
  double left = 1e9, top = 1e9, right = 0, bottom = 0;
  for (std::size_t i = 0; i < l.roots.size(); ++i) {
    const Cell& c = l.roots[i];
    for (std::size_t j = i + 1; j < l.roots.size(); ++j) EXPECT_TRUE(apart(c, l.roots[j], 64)) << c.id << " " << l.roots[j].id;
    if (c.kind == ElementKind::Person) EXPECT_EQ(c.x, 40) << c.id;
    else EXPECT_GT(c.x, 40 + 160) << c.id;
    left = std::min(left, c.x);
    top = std::min(top, c.y);
    right = std::max(right, c.x + c.w);
    bottom = std::max(bottom, c.y + c.h);
  }
  EXPECT_EQ(top, 40);
  const double aspect = (right - left) / (bottom - top);
  EXPECT_GE(aspect, 0.5);
  EXPECT_LE(aspect, 2.5);
  // Every box is in the shelves the router sees, once.
  std::size_t boxes = 0;
  for (const channels::Shelf& s : shelves->shelves)
    for (const channels::ShelfColumn& c : s.columns) boxes += c.boxes.size();
  EXPECT_EQ(boxes, l.roots.size());
}

TEST(TopLevel, RelatedBoxesStandCloserThanInTheRow) {
  Landscape l;
  const TopLevelAffinity affinity = l.affinity();
  const auto related_length = [&] {
    double sum = 0;
    for (const auto& r : l.relationships) {
      const Cell* a = nullptr;
      const Cell* b = nullptr;
      for (const Cell& c : l.roots) {
        if (c.id == r.from_id) a = &c;
        if (c.id == r.to_id) b = &c;
      }
      sum += distance(*a, *b);
    }
    return sum;
  };
  // A few boxes stay in the row, however long it is for its height.
  std::vector<Cell> few(l.roots.begin(), l.roots.begin() + 8);
  ASSERT_FALSE(arrange_top_level(few, TopLevelAffinity(few, l.relationships, ModelMaps{}), 64).has_value());
  // The same boxes in one row, as the row would stand them.
  double x = 160;
  for (Cell& c : l.roots) {
    if (c.kind == ElementKind::Person) continue;
    c.x = x;
    c.y = 40;
    x += c.w + 64;
  }
  const double in_row = related_length();
  ASSERT_TRUE(arrange_top_level(l.roots, affinity, 64).has_value());
  EXPECT_LT(related_length(), in_row / 2);
}

TEST(TopLevel, EveryChannelIsAsWideAsItAsked) {
  Landscape l;
  channels::ChannelNeeds needs;
  needs.across = {0, 400};
  needs.columns = {0, 250};
  const auto shelves = arrange_top_level(l.roots, l.affinity(), 64, needs);
  ASSERT_TRUE(shelves.has_value());
  ASSERT_GE(shelves->shelves.size(), 2u);
  EXPECT_DOUBLE_EQ(shelves->shelves[1].top - shelves->shelves[0].bottom, 400);
  const auto& columns = shelves->shelves[1].columns;
  for (std::size_t c = 1; c < columns.size(); ++c) {
    // The person column keeps the widest column gap to the block; the
    // block's own columns stand as far apart as shelf 1 asked.
    EXPECT_GE(columns[c].left - columns[c - 1].right, 250 - 1e-9);
  }
}

}  // namespace
}  // namespace borvane::scene::nested
