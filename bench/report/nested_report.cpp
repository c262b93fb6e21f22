// Prints the time of the all-layers scene for generated models of growing
// size, and the share of each layout stage. A report, not a test: run by
// `make bench`. With `--dump DIR` it also writes each scene's JSON to
// DIR/nested-<elements>.json for the quality checker.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "model_generator.hpp"
#include "scene/nested/matryoshka.hpp"
#include "scene/scene_json.hpp"

namespace {

using borvane::scene::nested::StageTimes;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string dump_dir = argc == 3 && std::string(argv[1]) == "--dump" ? argv[2] : "";
  const std::size_t sizes[] = {50, 200, 500, 1000, 2000};
  std::printf("all-layers scene (build_matryoshka + scene JSON), generated models, one core\n");
  std::printf("%9s %9s %9s %6s %12s  %s\n", "elements", "relations", "nodes", "loops", "seconds", "share per stage");
  for (std::size_t size : sizes) {
    borvane::bench::GeneratedModel m = borvane::bench::generate_nested_model(size);
    StageTimes times;
    // The best of three runs, so a busy machine disturbs the figure less.
    double best = 1e9;
    std::size_t nodes = 0;
    for (int run = 0; run < 3; ++run) {
      StageTimes run_times;
      auto start = Clock::now();
      auto graph = borvane::scene::build_matryoshka(m.elements, m.relationships, std::nullopt, &run_times);
      std::string json = borvane::scene::scene_to_json(graph);
      double took = seconds(Clock::now() - start);
      if (run == 0 && !dump_dir.empty())
        std::ofstream(dump_dir + "/nested-" + std::to_string(size) + ".json") << json;
      nodes = graph.nodes.size();
      if (took < best) {
        best = took;
        times = run_times;
      }
    }
    double staged = 0;
    for (const auto& [name, spent] : times.totals) staged += seconds(spent);
    std::string shares;
    for (const auto& [name, spent] : times.totals) {
      double share = staged > 0 ? 100 * seconds(spent) / best : 0;
      if (share < 0.5) continue;
      char piece[64];
      std::snprintf(piece, sizeof piece, "%s %.0f%%  ", std::string(name).c_str(), share);
      shares += piece;
    }
    char rest[64];
    std::snprintf(rest, sizeof rest, "other %.0f%%", best > 0 ? 100 * (best - staged) / best : 0);
    shares += rest;
    std::printf("%9zu %9zu %9zu %6zu %12.4f  %s\n", size, m.relationships.size(), nodes, times.iterations, best, shares.c_str());
  }
  return 0;
}
