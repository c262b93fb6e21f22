#pragma once
// Semantic zoom: what is drawn at which zoom, so that every drawn text can
// be read. A box's name is drawn at a font that shows it at least
// kMinTextPixels high on screen, or not at all. A group opens (shows its
// children, as a frame with a header) once most of its children can show
// their names and its own title fits its header; below that it is drawn as
// one solid box with its name, and what lies inside it, routes too, is not
// drawn.
//
// Each node and edge gets the zoom from which it shows, computed once per
// scene, so a frame only compares numbers.
#include <vector>

#include "viewer/scene_reader.hpp"
#include "viewer/scene_tree.hpp"
#include "viewer/text_fit.hpp"

namespace borvane::viewer {

// Fonts in scene units, as the layout sized the boxes: names at 13, kind
// captions, stereotypes and members at 11, edge labels at 10.
inline constexpr double kNameFont = 13;
inline constexpr double kSmallFont = 11;
inline constexpr double kLabelFont = 10;
// Padding around the name inside a card or summary box.
inline constexpr double kCardPadX = 10;
inline constexpr double kCardPadY = 6;
inline constexpr std::size_t kNameLines = 3;
// The title of a frame is indented this far and may grow beyond its header
// band into the room its children leave free.
inline constexpr double kTitleIndent = 14;

struct ZoomLevels {
  std::vector<double> name_font;   // per node: the largest font its name fits its whole box at (0: never)
  std::vector<double> title_room;  // per group: the height its children leave free at its top
  std::vector<double> title_font;  // per group: the largest font its title fits that room at (0: never)
  std::vector<double> open_from;   // per node: the scale from which a group shows its children (0 for leaves)
  std::vector<double> shown_from;  // per node: the scale from which it is drawn (every ancestor is open)
  std::vector<double> edge_from;   // per edge: the scale from which its route is drawn
};

ZoomLevels zoom_levels(const scene::SceneGraph& graph, const SceneTree& tree);

// The title of a frame: "[layer] name".
std::string frame_title(const scene::SceneNode& node);

// The zoom levels at one scale.
class ZoomView {
 public:
  ZoomView(const ZoomLevels& levels, double scale) : levels_(&levels), scale_(scale) {}

  double scale() const { return scale_; }
  bool shown(std::size_t node) const { return scale_ >= levels_->shown_from[node]; }
  bool open(std::size_t node) const { return scale_ >= levels_->open_from[node]; }
  // A group drawn as one solid box.
  bool summarised(const scene::SceneNode& n, std::size_t node) const { return n.group && !open(node); }
  bool edge_shown(std::size_t edge) const { return scale_ >= levels_->edge_from[edge]; }
  // Whether text of this font (scene units) reads on screen.
  bool readable(double font) const { return font * scale_ >= kMinTextPixels - 1e-9; }
  // The font a text of `nominal` size is drawn at: its nominal size, or
  // larger to show at the preferred size on screen, but never above what
  // fits; 0 when what fits cannot be read.
  double font_for(double nominal, double largest) const;
  // The node drawn for this one: itself, or the summarised group it lies in.
  std::int32_t drawn_as(const SceneTree& tree, std::int32_t node) const;

 private:
  const ZoomLevels* levels_;
  double scale_;
};

}  // namespace borvane::viewer
