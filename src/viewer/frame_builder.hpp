#pragma once
// The steps of draw_frame (frame.hpp), sharing what one frame needs: the
// zoom, the focus with its related boxes and routes, and the list drawn into.
// Boxes are drawn by draw_boxes.cpp, routes, labels and ports by
// draw_routes.cpp.
#include <vector>

#include "viewer/draw_list.hpp"
#include "viewer/focus.hpp"
#include "viewer/loaded_scene.hpp"

namespace borvane::viewer {

class FrameBuilder {
 public:
  FrameBuilder(const LoadedScene& scene, const Camera& camera, const Focus& focus, DrawList& out);

  void draw();

 private:
  // draw_boxes.cpp
  void frames(const std::vector<std::uint32_t>& nodes);
  void boxes(const std::vector<std::uint32_t>& nodes);
  void frame(std::uint32_t node, double opacity);
  Colour frame_fill(std::int32_t node) const;
  void card(std::uint32_t node, double opacity);
  void class_box(std::uint32_t node, double opacity);
  void summary(std::uint32_t node, double opacity);
  void centred_name(std::uint32_t node, const Aabb& area, Colour ink, const char* caption, double opacity);
  void name_beside(std::uint32_t node, double opacity);
  void ring(std::int32_t node, Colour colour, double width_px, bool wash);

  // draw_routes.cpp
  void routes(const std::vector<std::uint32_t>& edges);
  void route(std::uint32_t edge, Colour colour, double width_px, double opacity, bool casing);
  void marks(std::uint32_t edge, Colour colour, double width_px, double opacity);
  void labels(const std::vector<std::uint32_t>& edges);
  void label(std::uint32_t edge, double opacity, bool raised);
  void readable_label(std::uint32_t edge, bool must_show);
  std::vector<Point> overlay_spots(std::uint32_t edge) const;
  bool free_for_overlay(const Aabb& box) const;
  void ports(const std::vector<std::uint32_t>& ports);
  void focus_on_top();

  Colour route_colour(std::uint32_t edge) const;
  double node_opacity(std::uint32_t node) const;
  double edge_opacity(std::uint32_t edge) const;
  bool covered_by_summary(const Aabb& box) const;

  const LoadedScene& scene_;
  const scene::SceneGraph& graph_;
  ZoomView zoom_;
  Focus focus_;
  DrawList& out_;
  Related related_;
  std::vector<bool> related_node_;
  std::vector<bool> related_edge_;
  std::vector<Aabb> summaries_;  // the summary boxes of this frame
  std::vector<Aabb> labels_;     // the label boxes drawn so far, raised ones too
};

}  // namespace borvane::viewer
