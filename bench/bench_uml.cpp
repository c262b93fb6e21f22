// The code view of one generated component: K classes and 1.2 K
// relationships among them.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "model_generator.hpp"
#include "scene/views/uml.hpp"

namespace {

void BM_BuildCodeUml(benchmark::State& state) {
  const borvane::bench::GeneratedModel m =
      borvane::bench::generate_code_component(static_cast<std::size_t>(state.range(0)));
  const std::optional<std::string> focus = borvane::bench::kCodeComponentId;
  for (auto _ : state) {
    borvane::scene::SceneGraph g = borvane::scene::build_code_uml(m.elements, m.relationships, focus);
    benchmark::DoNotOptimize(g.edges.data());
  }
}
BENCHMARK(BM_BuildCodeUml)->Arg(60)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
