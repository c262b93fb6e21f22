// Linear arrangement ordering: costs, the label tie-break, pulls, and the
// fast searches against the plain enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_generator.hpp"
#include "scene/arrange/minla.hpp"

namespace borvane::scene::minla {
namespace {

std::vector<std::string> labels_of(std::size_t n) {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < n; ++i) labels.push_back(std::string(1, static_cast<char>('a' + (i * 7) % n)));
  return labels;
}

TEST(Minla, CrossingArcsCostThreeNestedOnesNothing) {
  Weights w(4);
  w.add_symmetric(0, 2, 1);
  w.add_symmetric(1, 3, 1);
  EXPECT_EQ(arrangement_cost(Order{0, 1, 2, 3}, w), 2 + 2 + 3);
  Weights nested(4);
  nested.add_symmetric(0, 3, 1);
  nested.add_symmetric(1, 2, 1);
  EXPECT_EQ(arrangement_cost(Order{0, 1, 2, 3}, nested), 3 + 1);
}

TEST(Minla, EqualCostsGoToTheSmallestLabelSequence) {
  Weights w(3);
  w.add_symmetric(0, 2, 1);
  std::vector<std::string> labels{"c", "b", "a"};
  std::vector<double> none(3, 0.0);
  // Orders that make 0 and 2 adjacent cost 1; by labels "a" (2) first, then "c" (0), then "b" (1).
  EXPECT_EQ(best_order_full(3, w, none, labels), (Order{2, 0, 1}));
  EXPECT_EQ(plain_best_order_full(3, w, none, labels), (Order{2, 0, 1}));
}

TEST(Minla, WithoutWeightsTheLabelsDecide) {
  std::vector<std::string> labels{"d", "b", "c", "a"};
  std::vector<double> none(4, 0.0);
  EXPECT_EQ(best_order_full(4, Weights(4), none, labels), (Order{3, 1, 2, 0}));
}

TEST(Minla, PullsMoveItemsToTheEnds) {
  const std::size_t n = 5;
  std::vector<std::string> labels{"a", "b", "c", "d", "e"};
  std::vector<double> ext(n, 0.0), left(n, 0.0), right(n, 0.0);
  ext[2] = 1;
  Order full = best_order_full(n, Weights(n), ext, labels);
  EXPECT_TRUE(full.front() == 2 || full.back() == 2);
  left[3] = 1;
  EXPECT_EQ(best_order_directed(n, Weights(n), left, right, labels).front(), 3u);
  left[3] = 0;
  right[1] = 1;
  EXPECT_EQ(best_order_directed(n, Weights(n), left, right, labels).back(), 1u);
}

TEST(Minla, ElevenItemsUseTheSwapSearchAndNeverWorsenTheIdentity) {
  const std::size_t n = 11;
  Weights w(n);
  for (std::size_t i = 0; i + 3 < n; ++i) w.add_symmetric(i, i + 3, 1);
  std::vector<double> ext(n, 0.0);
  ext[5] = 2;
  Order identity(n);
  for (std::size_t i = 0; i < n; ++i) identity[i] = i;
  Order best = best_order_full(n, w, ext, labels_of(n));
  EXPECT_LE(arrangement_cost_full(best, w, ext), arrangement_cost_full(identity, w, ext));
}

// The fast searches give exactly the plain searches' orders on the kind of
// input the layout produces: whole-number weights and pulls.
TEST(Minla, FastSearchesMatchThePlainOnes) {
  bench::Lcg rng(42);
  // Exhaustive up to 10 items (10 itself once: the plain enumeration is
  // slow), swaps beyond.
  constexpr std::size_t kSizes[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14};
  for (std::size_t round = 0; round < 53; ++round) {
    // The last rounds are densely linked groups, whose many crossings and
    // equal-cost orders the bounds of the exhaustive search must not miss.
    const bool dense = round >= 45;
    const std::size_t n = round == 0 ? 10 : dense ? 6 + round % 4 : kSizes[round % std::size(kSizes)];
    Weights w(n);
    std::vector<double> ext(n, 0.0), left(n, 0.0), right(n, 0.0);
    const std::size_t links = dense ? rng.between(n * n / 3, n * n) : rng.between(0, n + 3);
    for (std::size_t k = 0; k < links; ++k) {
      std::size_t a = rng.between(0, n - 1), b = rng.between(0, n - 1);
      if (a != b) w.add_symmetric(a, b, static_cast<double>(rng.between(1, 3)));
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (rng.between(0, 3) == 0) ext[i] = static_cast<double>(rng.between(1, 2));
      if (rng.between(0, 4) == 0) left[i] = 2;
      if (rng.between(0, 4) == 0) right[i] = 2;
    }
    std::vector<std::string> labels = labels_of(n);
    for (std::size_t i = 0; i < n; ++i) labels[i] += std::to_string(i);
    EXPECT_EQ(best_order_full(n, w, ext, labels), plain_best_order_full(n, w, ext, labels)) << "round " << round;
    EXPECT_EQ(best_order_directed(n, w, left, right, labels), plain_best_order_directed(n, w, left, right, labels))
        << "round " << round;
  }
}

}  // namespace
}  // namespace borvane::scene::minla
