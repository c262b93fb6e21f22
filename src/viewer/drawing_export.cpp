/*
 * Renders the whole drawing at the given scale, with an empty Focus, into a draw list and writes
 * that list as SVG.
 */
#include "viewer/drawing_export.hpp"

#include "viewer/frame.hpp"
#include "viewer/svg_writer.hpp"

namespace borvane::viewer {

std::string drawing_svg(const scene::SceneGraph& graph, double scale) {
  const auto loaded = LoadedScene::of(graph);
  DrawList list;
  draw_frame(*loaded, whole_drawing(loaded->graph(), scale), Focus{}, list);
  return write_svg(list, loaded->graph());
}

}  // namespace borvane::viewer
