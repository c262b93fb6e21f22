#pragma once
// Places the labels the layout left unplaced (the layer grid writes none):
// each goes to the first of a few spots along the middle of its edge's
// longest segment where its chip covers no box and no label placed before,
// or else to the spot with the fewest such overlaps.
#include <string_view>
#include <vector>

#include "viewer/viewer_scene.hpp"

namespace borvane::viewer {

struct DrawnEdge;

// The chip of a label centred on the point (cx, cy): its first baseline
// and its box.
struct LabelSpot {
  double x = 0;
  double y = 0;
  Aabb box;
};
LabelSpot label_centred_at(std::string_view text, double cx, double cy);

// Fills in the label of every edge listed in `unplaced` (indices into
// `edges`, in edge order), avoiding the non-frame boxes of the scene and
// all labels already present in `edges`.
void place_free_labels(const ViewerScene& scene, std::vector<DrawnEdge>& edges,
                       const std::vector<std::size_t>& unplaced);

}  // namespace borvane::viewer
