/*
 * Builds the nested scene. It makes one cell tree per model root, or one for the focus wrapped in
 * its ancestors, and orders each by relationships. Stages then run repeatedly on a shared
 * LayoutState until the gap boosts stop changing or 8 iterations have run. Finishing stages,
 * normalisation, ports and the drawing size follow.
 */
#include "scene/nested/matryoshka.hpp"

#include <algorithm>

#include "scene/nested/build_cell.hpp"
#include "scene/nested/flatten.hpp"
#include "scene/nested/ordering.hpp"
#include "scene/nested/stages.hpp"
#include "scene/nested/top_level.hpp"
#include "scene/nested/trunk_notes.hpp"

namespace borvane::scene {

using domain::Element;
using domain::Relationship;
using namespace nested;

namespace {

constexpr std::size_t kMaxIterations = 8;
constexpr double kEmptyFocusWidth = 480;
constexpr double kEmptyFocusHeight = 360;

std::vector<Cell> build_roots(const ModelMaps& maps, std::span<const Relationship> relationships,
                              const std::optional<std::string>& focus) {
  std::vector<Cell> roots;
  if (focus) {
    // build_matryoshka checks that the focus names an element before calling this, so at() finds
    // it.
    const Element& element = *maps.element_by_id.at(*focus);
    roots.push_back(wrap_in_ancestors(build_cell(element, maps, 0, relationships, FirstPack::Skip), maps));
    return roots;
  }
  for (const Element* root : maps.roots) roots.push_back(build_cell(*root, maps, 0, relationships, FirstPack::Skip));
  return roots;
}

void run_layout_loop(LayoutState& state) {
  for (state.iteration = 0; state.iteration < kMaxIterations; ++state.iteration) {
    for (const Stage& stage : iteration_stages()) run_stage(stage, state);
    // An iteration that leaves the boosts unchanged ends the loop early.
    if (!state.boosts_changed) break;
  }
  for (const Stage& stage : finishing_stages()) run_stage(stage, state);
  // A break at iteration i means i + 1 iterations ran; a full run ends with iteration at 8, which
  // the min keeps at 8.
  if (state.times) state.times->iterations += std::min(state.iteration + 1, kMaxIterations);
}

}  // namespace

SceneGraph build_matryoshka(std::span<const Element> elements, std::span<const Relationship> relationships,
                            const std::optional<std::string>& focus, StageTimes* times) {
  ModelMaps maps = build_model_maps(elements, relationships);
  if (focus && !maps.element_by_id.contains(*focus)) {
    SceneGraph empty;
    empty.mode = ViewMode::All;
    empty.focus = focus;
    empty.width = kEmptyFocusWidth;
    empty.height = kEmptyFocusHeight;
    return empty;
  }
  LayoutState state;
  state.relationships = relationships;
  state.maps = &maps;
  state.times = times;
  state.roots = build_roots(maps, relationships, focus);
  for (Cell& root : state.roots) annotate_code_stereotypes(root, maps);
  for (Cell& root : state.roots) reorder_by_affinity(root, relationships);
  for (Cell& root : state.roots) refine_atoms_toward_comp_neighbors(root, relationships);
  // The affinity is built after the three reorderings, so it sees the final child order.
  state.affinity = TopLevelAffinity(state.roots, relationships, maps);

  run_layout_loop(state);

  SceneGraph graph = std::move(state.graph);
  graph.mode = ViewMode::All;
  graph.focus = focus;
  normalize_horizontally(graph);
  normalize_vertically(graph);
  // Ports are taken from edge ends after both shifts, so they carry the shifted coordinates; the
  // size is set last, over all of it.
  graph.ports = ports_from_edge_ends(graph.edges);
  set_drawing_size(graph);
  return graph;
}

}  // namespace borvane::scene
