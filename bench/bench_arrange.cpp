// Packing one group: the shape swap search and the linear arrangement, fast
// against plain, at group sizes the nested view meets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model_generator.hpp"
#include "scene/arrange/minla.hpp"
#include "scene/arrange/shapes.hpp"

namespace {

using namespace borvane::scene;

struct Group {
  std::vector<shapes::Size> sizes;
  shapes::Weights weights;
};

// n children of class-box sizes with about 1.2 relationships per child.
Group group_of(std::size_t n) {
  // The fixed seed 3 means every run, and every group size, draws the same sequence, so fast and
  // plain are timed on identical input; the weights are sized for n children up front.
  borvane::bench::Lcg rng(3);
  Group g{{}, shapes::Weights(n)};
  // Widths fall in [180, 300] and heights in [88, 200], both ends included, since between is
  // inclusive.
  for (std::size_t i = 0; i < n; ++i)
    g.sizes.push_back({static_cast<double>(rng.between(180, 300)), static_cast<double>(rng.between(88, 200))});
  // There are n * 6 / 5 draws of a pair: n = 10 gives 12 draws, n = 100 gives 120. Pairs that pick
  // the same child twice are skipped, so a group can end with fewer links than draws.
  for (std::size_t k = 0; k < n * 6 / 5; ++k) {
    std::size_t a = rng.between(0, n - 1), b = rng.between(0, n - 1);
    if (a != b) g.weights.add_symmetric(a, b, 1);
  }
  return g;
}

void BM_PackFast(benchmark::State& state) {
  Group g = group_of(static_cast<std::size_t>(state.range(0)));
  // The group is built once before the loop, so only the shape search is timed.
  for (auto _ : state) benchmark::DoNotOptimize(shapes::pick_best_embed_weighted(g.sizes, 128, g.weights));
}
BENCHMARK(BM_PackFast)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PackPlain(benchmark::State& state) {
  Group g = group_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(shapes::plain_pick_best_embed_weighted(g.sizes, 128, g.weights));
}
BENCHMARK(BM_PackPlain)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// The fast and plain orderings share this body, so both see the same weights, external pulls and
// labels.
void arrange(benchmark::State& state, bool plain) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Group g = group_of(n);
  std::vector<double> ext(n, 0.0);
  // Every third child gets an external weight of 1, starting at child 0: n = 8 marks children 0, 3
  // and 6.
  for (std::size_t i = 0; i < n; i += 3) ext[i] = 1;
  std::vector<std::string> labels;
  // Labels are built outside the loop, so only the ordering call is timed.
  for (std::size_t i = 0; i < n; ++i) labels.push_back("child" + std::to_string(i));
  for (auto _ : state) {
    if (plain)
      benchmark::DoNotOptimize(minla::plain_best_order_full(n, g.weights, ext, labels));
    else
      benchmark::DoNotOptimize(minla::best_order_full(n, g.weights, ext, labels));
  }
}
void BM_ArrangeFast(benchmark::State& state) { arrange(state, false); }
void BM_ArrangePlain(benchmark::State& state) { arrange(state, true); }
BENCHMARK(BM_ArrangeFast)->Arg(8)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangePlain)->Arg(8)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
