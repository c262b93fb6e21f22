// Prints the time and drawing size of the code view for one generated
// component of K classes (1.2 K relationships among them), for K = 50, 100,
// 800 and 1600. A report, not a test: run by `make bench`. With `--dump DIR`
// it also writes each scene's JSON to DIR/uml-<K>.json, whose routes and
// labels bench/scene_quality.py measures.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "model_generator.hpp"
#include "scene/scene_json.hpp"
#include "scene/views/uml.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const std::string dump_dir = argc == 3 && std::string(argv[1]) == "--dump" ? argv[2] : "";
  const std::size_t sizes[] = {50, 100, 800, 1600};
  const std::optional<std::string> focus = borvane::bench::kCodeComponentId;
  std::printf("code view (build_code_uml + scene JSON), one generated component, one core\n");
  std::printf("%7s %9s %7s %10s %16s\n", "classes", "relations", "edges", "seconds", "width x height");
  for (std::size_t size : sizes) {
    const borvane::bench::GeneratedModel m = borvane::bench::generate_code_component(size);
    // The best of three runs, so a busy machine disturbs the figure less.
    double best = 1e9;
    borvane::scene::SceneGraph graph;
    for (int run = 0; run < 3; ++run) {
      const auto start = Clock::now();
      graph = borvane::scene::build_code_uml(m.elements, m.relationships, focus);
      const std::string json = borvane::scene::scene_to_json(graph);
      best = std::min(best, seconds(Clock::now() - start));
      if (run == 0 && !dump_dir.empty()) std::ofstream(dump_dir + "/uml-" + std::to_string(size) + ".json") << json;
    }
    std::printf("%7zu %9zu %7zu %10.4f %7.0f x %6.0f\n", size, m.relationships.size(), graph.edges.size(), best,
                graph.width, graph.height);
  }
  return 0;
}
