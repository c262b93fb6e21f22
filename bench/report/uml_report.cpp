// Prints the processor time and drawing size of the code view for one generated
// component of K classes (1.2 K relationships among them), for K = 50, 100,
// 800 and 1600. A report, not a test: run by `make bench`. With `--dump DIR`
// it also writes each scene's JSON to DIR/uml-<K>.json, whose routes and
// labels bench/scene_quality.py measures.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include "model_generator.hpp"
#include "scene/scene_json.hpp"
#include "scene/views/uml.hpp"

namespace {

// Processor time of this thread: on a machine shared with other work it
// varies much less than the time on the clock.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dump_dir = argc == 3 && std::string(argv[1]) == "--dump" ? argv[2] : "";
  const std::size_t sizes[] = {50, 100, 800, 1600};
  const std::optional<std::string> focus = borvane::bench::kCodeComponentId;
  std::printf("code view (build_code_uml + scene JSON), one generated component, one core\n");
  std::printf("%7s %9s %7s %10s %16s\n", "classes", "relations", "edges", "cpu s", "width x height");
  for (std::size_t size : sizes) {
    const borvane::bench::GeneratedModel m = borvane::bench::generate_code_component(size);
    // The best of three runs, so a busy machine disturbs the figure less.
    double best = 1e9;
    borvane::scene::SceneGraph graph;
    for (int run = 0; run < 3; ++run) {
      const double start = cpu_seconds();
      graph = borvane::scene::build_code_uml(m.elements, m.relationships, focus);
      const std::string json = borvane::scene::scene_to_json(graph);
      best = std::min(best, cpu_seconds() - start);
      if (run == 0 && !dump_dir.empty()) std::ofstream(dump_dir + "/uml-" + std::to_string(size) + ".json") << json;
    }
    std::printf("%7zu %9zu %7zu %10.4f %7.0f x %6.0f\n", size, m.relationships.size(), graph.edges.size(), best,
                graph.width, graph.height);
  }
  return 0;
}
