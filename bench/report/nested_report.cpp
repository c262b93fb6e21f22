// Prints the time of the all-layers scene for generated models of growing
// size, and the share of each layout stage. A report, not a test: run by
// `make bench`.
//
//   nested_report [--profile NAME] [--sizes N,N,...] [--seed S] [--runs K] [--dump DIR]
//
// Profiles: "generated" (the classic generator: every leaf a class, most
// relationships inside a component), "team" (a real team's shape: long
// names, half of the relationships across top-level boxes, relationships to
// groups, persons and externals), "landscape" (top-level boxes only) and
// "large" (one big system). With `--dump DIR` it also writes each scene's
// JSON to DIR/<profile>-<elements>.json and the model to
// DIR/<profile>-<elements>.model.json, for the quality checker and the peers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model_generator.hpp"
#include "scene/nested/matryoshka.hpp"
#include "scene/scene_json.hpp"
#include "team_model_generator.hpp"

namespace {

using borvane::bench::GeneratedModel;
using borvane::scene::nested::StageTimes;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of this thread: the figure stays put when other programs
// share the machine's cores.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

GeneratedModel generate(const std::string& profile, std::size_t size, std::uint64_t seed) {
  if (profile == "team") return borvane::bench::generate_team_model(size, seed);
  if (profile == "landscape") return borvane::bench::generate_landscape_model(size, seed);
  if (profile == "large") return borvane::bench::generate_large_system_model(size, seed);
  return borvane::bench::generate_nested_model(size, seed);
}

std::vector<std::size_t> default_sizes(const std::string& profile) {
  if (profile == "landscape") return {100, 300, 600};
  if (profile == "large") return {200, 600};
  return {50, 200, 500, 1000, 2000};
}

std::vector<std::size_t> parse_sizes(const std::string& text) {
  std::vector<std::size_t> sizes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    sizes.push_back(std::strtoull(text.substr(start, end - start).c_str(), nullptr, 10));
    start = end + 1;
  }
  return sizes;
}

// The model as JSON: elements (id, kind, name, parent) and relationships
// (id, from, to, description), the input of the peers' converters.
std::string model_json(const GeneratedModel& m) {
  nlohmann::json elements = nlohmann::json::array(), relationships = nlohmann::json::array();
  for (const auto& e : m.elements) {
    elements.push_back({{"id", e.id},
                        {"kind", std::string(e.kind.text())},
                        {"name", e.name},
                        {"parent_id", e.parent_id ? nlohmann::json(*e.parent_id) : nlohmann::json()}});
  }
  for (const auto& r : m.relationships)
    relationships.push_back({{"id", r.id}, {"from", r.from_id}, {"to", r.to_id}, {"description", r.description.value_or("")}});
  return nlohmann::json{{"elements", elements}, {"relationships", relationships}}.dump();
}

std::string stage_shares(const StageTimes& times, double best) {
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
  return shares + rest;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  const std::string profile = options.contains("--profile") ? options["--profile"] : "generated";
  const std::string dump_dir = options["--dump"];
  const std::uint64_t seed = options.contains("--seed") ? std::strtoull(options["--seed"].c_str(), nullptr, 10) : 1;
  const int runs = options.contains("--runs") ? std::max(1, std::atoi(options["--runs"].c_str())) : 3;
  const std::vector<std::size_t> sizes =
      options.contains("--sizes") ? parse_sizes(options["--sizes"]) : default_sizes(profile);

  std::printf("all-layers scene (build_matryoshka + scene JSON), profile %s, seed %llu, processor seconds\n", profile.c_str(),
              static_cast<unsigned long long>(seed));
  std::printf("%9s %9s %9s %6s %12s  %s\n", "elements", "relations", "nodes", "loops", "seconds", "share per stage");
  for (std::size_t size : sizes) {
    GeneratedModel m = generate(profile, size, seed);
    StageTimes times;
    // The best of three runs (or --runs), so a busy machine disturbs the
    // figure less.
    double best = 1e9;
    std::size_t nodes = 0;
    for (int run = 0; run < runs; ++run) {
      StageTimes run_times;
      double start = cpu_seconds();
      auto graph = borvane::scene::build_matryoshka(m.elements, m.relationships, std::nullopt, &run_times);
      std::string json = borvane::scene::scene_to_json(graph);
      double took = cpu_seconds() - start;
      if (run == 0 && !dump_dir.empty()) {
        std::string base = dump_dir + "/" + profile + "-" + std::to_string(size);
        std::ofstream(base + ".json") << json;
        std::ofstream(base + ".model.json") << model_json(m);
      }
      nodes = graph.nodes.size();
      if (took < best) {
        best = took;
        times = run_times;
      }
    }
    std::printf("%9zu %9zu %9zu %6zu %12.4f  %s\n", size, m.relationships.size(), nodes, times.iterations, best,
                stage_shares(times, best).c_str());
    std::fflush(stdout);
  }
  return 0;
}
