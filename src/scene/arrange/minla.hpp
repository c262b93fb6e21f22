#pragma once
// Linear arrangement ordering: an order of n items that keeps related items
// close (weighted distance), keeps their links from crossing, and pulls items
// with outside links towards the ends (`full`) or towards a chosen end
// (`directed`). Used to order the children of a group before packing.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace borvane::scene::minla {

// A dense n x n matrix of non-negative weights; only entries (i, j) with
// i < j are read.
struct Weights {
  std::size_t n = 0;
  std::vector<double> values;  // row-major, n * n

  explicit Weights(std::size_t size = 0) : n(size), values(size * size, 0.0) {}
  double at(std::size_t i, std::size_t j) const { return values[i * n + j]; }
  void add_symmetric(std::size_t i, std::size_t j, double w) {
    values[i * n + j] += w;
    values[j * n + i] += w;
  }
};

// An order lists item indices by place; pos[item] is the inverse.
using Order = std::vector<std::size_t>;

// Sum of W[i][j] * |pos i - pos j| over i < j, plus 3 per pair of links
// (pairs with W > 0) that interleave.
double arrangement_cost(std::span<const std::size_t> order, const Weights& w);
// Plus 2 * ext[i] * distance of item i to the nearer end of the order.
double arrangement_cost_full(std::span<const std::size_t> order, const Weights& w, std::span<const double> ext);
// Plus 2.5 * (left[i] * pos i + right[i] * (n - 1 - pos i)).
double arrangement_cost_directed(std::span<const std::size_t> order, const Weights& w, std::span<const double> left,
                                 std::span<const double> right);

// The cheapest order under the full cost. Up to 10 items every order is
// considered and equal costs go to the smaller label sequence; from 11 items
// on, pairwise swaps improve the identity order.
Order best_order_full(std::size_t n, const Weights& w, std::span<const double> ext,
                      std::span<const std::string> labels);
// The same search under the directed cost.
Order best_order_directed(std::size_t n, const Weights& w, std::span<const double> left,
                          std::span<const double> right, std::span<const std::string> labels);

// The plain searches, exactly as described: Heap's enumeration of every
// permutation (n <= 10) and swap passes that recompute the whole cost of
// every candidate. Kept as the reference the fast searches are tested
// against; too slow for layout.
Order plain_best_order_full(std::size_t n, const Weights& w, std::span<const double> ext,
                            std::span<const std::string> labels);
Order plain_best_order_directed(std::size_t n, const Weights& w, std::span<const double> left,
                                std::span<const double> right, std::span<const std::string> labels);

}  // namespace borvane::scene::minla
