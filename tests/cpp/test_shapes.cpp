// Shape embedding: candidate shapes, their scores and tie-breaks, and the
// swap search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_generator.hpp"
#include "scene/arrange/shapes.hpp"

namespace borvane::scene::shapes {
namespace {

std::vector<Size> equal_sizes(std::size_t n, double w = 100, double h = 60) { return std::vector<Size>(n, {w, h}); }

double manhattan(const Placed& a, const Placed& b) {
  return std::abs(a.x + a.w / 2 - b.x - b.w / 2) + std::abs(a.y + a.h / 2 - b.y - b.h / 2);
}

TEST(Shapes, NoChildrenGiveAnEmptyResult) {
  EmbedResult r = pick_best_embed_weighted({}, 40, Weights(0));
  EXPECT_TRUE(r.placed.empty());
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
}

TEST(Shapes, OneChildPrefersColumnByName) {
  EmbedResult r = pick_best_embed_weighted(equal_sizes(1), 40, Weights(0));
  EXPECT_EQ(r.kind, ShapeKind::Col);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 60);
  EXPECT_EQ(r.placed[0].x, 0);
}

TEST(Shapes, TwoEqualChildrenTakeTheSquarerOfRowAndColumn) {
  // Side by side: 240 x 60 (ratio 4); stacked: 100 x 160 (ratio 1.6).
  EmbedResult r = embed_all_shapes(equal_sizes(2), 40, Weights(0));
  EXPECT_EQ(r.kind, ShapeKind::Col);
  EXPECT_EQ(r.height, 160);
}

TEST(Shapes, FiveChildrenAvoidTheRow) {
  EmbedResult r = embed_all_shapes(equal_sizes(5, 80, 80), 40, Weights(0));
  EXPECT_NE(r.kind, ShapeKind::Row);
  EXPECT_NE(r.kind, ShapeKind::Col);
}

TEST(Shapes, ScoreTermsAndPenalties) {
  // A 100 x 100 row of one child: area 10000, no neighbours, no penalty.
  std::vector<Placed> one{{0, 0, 100, 100}};
  EXPECT_DOUBLE_EQ(finalize(ShapeKind::Row, 0, one, Weights(0), 100, 100).score, 10000);
  EXPECT_DOUBLE_EQ(finalize(ShapeKind::Cross, 0, one, Weights(0), 100, 100).score, 10400);
  EXPECT_DOUBLE_EQ(finalize(ShapeKind::Diamond, 0, one, Weights(0), 100, 100).score, 10300);
  // Two children 200 apart with weight 2: D = 400; S = 200; ratio 3.
  std::vector<Placed> two{{0, 0, 100, 100}, {200, 0, 100, 100}};
  Weights w(2);
  w.add_symmetric(0, 1, 2);
  double area = 300 * 100 * (1 + 0.65 * 4);
  EXPECT_DOUBLE_EQ(finalize(ShapeKind::Grid, 2, two, w, 300, 100).score, area + 2000 * 400 + 0.01 * 200);
}

TEST(Shapes, GridCentresChildrenInTheirCells) {
  std::vector<Size> sizes{{100, 40}, {60, 80}, {20, 20}};
  GridLayout g = embed_grid(sizes, 10, 2);
  EXPECT_EQ(g.width, 100 + 60 + 10);
  EXPECT_EQ(g.height, 80 + 20 + 10);
  EXPECT_EQ(g.placed[0].x, 0);
  EXPECT_EQ(g.placed[0].y, 20);   // centred in the 80-high first row
  EXPECT_EQ(g.placed[1].x, 110);  // gap + first column
  EXPECT_EQ(g.placed[2].x, 40);   // centred in the 100-wide first column
  EXPECT_EQ(g.placed[2].y, 90);
}

TEST(Shapes, ThreeChildrenMakeACrossWithNorthAndEastArmsOnly) {
  // The hub is child 1; child 0 is the north arm, child 2 the east arm.
  EmbedResult r = embed_cross(equal_sizes(3), 40, Weights(0));
  EXPECT_EQ(r.kind, ShapeKind::Cross);
  ASSERT_EQ(r.placed.size(), 3u);
  EXPECT_EQ(r.placed[1].x, 0);
  EXPECT_EQ(r.placed[1].y, 100);
  EXPECT_EQ(r.placed[0].x, 0);
  EXPECT_EQ(r.placed[0].y, 0);
  EXPECT_EQ(r.placed[2].x, 140);
  EXPECT_EQ(r.placed[2].y, 100);
  EXPECT_EQ(r.width, 240);
  EXPECT_EQ(r.height, 160);
  EXPECT_NE(embed_all_shapes(equal_sizes(3), 40, Weights(0)).kind, ShapeKind::Diamond);
}

TEST(Shapes, SixChildrenOverflowTheCrossIntoAGridBelow) {
  // Hub 3; arms 2 (north), 4 (east), 1 (south), 5 (west); child 0 overflows.
  EmbedResult r = embed_cross(equal_sizes(6), 40, Weights(0));
  EXPECT_EQ(r.placed[3].x, 140);  // right of the west arm
  EXPECT_EQ(r.placed[2].y, 0);
  EXPECT_EQ(r.placed[5].x, 0);
  EXPECT_EQ(r.placed[4].x, 280);
  EXPECT_EQ(r.placed[1].y, 200);
  EXPECT_EQ(r.placed[0].x, 0);                 // x 0 of the overflow grid
  EXPECT_EQ(r.placed[0].y, 260 + 40);          // below the cross
  EXPECT_EQ(r.height, 260 + 40 + 60);
}

TEST(Shapes, DiamondRingsAroundTheCentre) {
  // Points (0,0), (-1,0), (0,1), (0,-1) with pitch 140.
  auto r = embed_diamond(equal_sizes(4, 100, 100), 40, Weights(0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->placed[0].x, 140);
  EXPECT_EQ(r->placed[0].y, 140);
  EXPECT_EQ(r->placed[1].x, 0);
  EXPECT_EQ(r->placed[2].y, 280);
  EXPECT_EQ(r->placed[3].y, 0);
  EXPECT_EQ(r->width, 240);
  EXPECT_EQ(r->height, 380);
  EXPECT_FALSE(embed_diamond(equal_sizes(842), 40, Weights(0)));
}

TEST(Shapes, HeavilyRelatedChildrenEndUpAdjacent) {
  Weights w(6);
  w.add_symmetric(0, 5, 10);
  EmbedResult r = pick_best_embed_weighted(equal_sizes(6), 40, w);
  // Adjacent in a grid or row: their centres are one pitch apart.
  EXPECT_LE(manhattan(r.placed[0], r.placed[5]), 140);
}

TEST(Shapes, TheSwapSearchNeverDoesWorseThanTheGivenOrder) {
  std::vector<Size> sizes{{300, 80}, {90, 200}, {120, 120}, {60, 60}, {200, 100}, {80, 240}, {150, 90}};
  Weights w(sizes.size());
  w.add_symmetric(0, 6, 2);
  w.add_symmetric(1, 3, 1);
  EmbedResult first = embed_all_shapes(sizes, 48, w);
  EmbedResult best = pick_best_embed_weighted(sizes, 48, w);
  EXPECT_LE(best.score, first.score);
  // The placed list follows the caller's order: sizes match.
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(best.placed[i].w, sizes[i].w);
    EXPECT_EQ(best.placed[i].h, sizes[i].h);
  }
}

// The swap search that re-scores only the related pairs gives exactly the
// plain search's result: same shape, positions and score, bit for bit.
TEST(Shapes, FastSwapSearchMatchesThePlainOne) {
  bench::Lcg rng(9);
  for (std::size_t round = 0; round < 30; ++round) {
    const std::size_t n = 1 + round % 14;
    std::vector<Size> sizes;
    for (std::size_t i = 0; i < n; ++i)
      sizes.push_back({static_cast<double>(rng.between(60, 320)), static_cast<double>(rng.between(70, 260)) + 0.5});
    Weights w(round % 3 == 0 ? 0 : n);
    if (w.n == n)
      for (std::size_t k = 0; k < n; ++k) {
        std::size_t a = rng.between(0, n - 1), b = rng.between(0, n - 1);
        if (a != b) w.add_symmetric(a, b, static_cast<double>(rng.between(1, 3)));
      }
    const double gap = static_cast<double>(rng.between(56, 140));
    EmbedResult fast = pick_best_embed_weighted(sizes, gap, w);
    EmbedResult plain = plain_pick_best_embed_weighted(sizes, gap, w);
    EXPECT_EQ(fast.kind, plain.kind) << "round " << round;
    EXPECT_EQ(fast.cols, plain.cols);
    EXPECT_EQ(fast.score, plain.score);
    EXPECT_EQ(fast.width, plain.width);
    EXPECT_EQ(fast.height, plain.height);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(fast.placed[i].x, plain.placed[i].x) << "round " << round << " child " << i;
      EXPECT_EQ(fast.placed[i].y, plain.placed[i].y);
    }
  }
}

}  // namespace
}  // namespace borvane::scene::shapes
