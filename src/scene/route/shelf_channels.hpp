#pragma once
// Routes between the boxes of a packed top level, through the channels that
// the packing leaves between them.
//
// The packed top level stands in shelves; each shelf is a row of columns,
// and each column a stack of boxes. Between two shelves runs a horizontal
// channel across the whole drawing, between two columns of a shelf a
// vertical channel from the channel above the shelf to the one below it,
// and between two boxes stacked in a column a short passage from the
// column's left channel to its right one. These channels, with one more
// channel around the whole block, form a graph whose nodes are the points
// where channels meet. A route leaves its source box at a side, runs in the
// channel that side faces to a node, follows the graph to a node of a
// channel that a side of the target faces, and enters the target there: the
// shortest such route with a cost per bend and a small cost per route
// already using a channel, so that routes spread over parallel channels.
// Boxes facing each other across one channel are joined straight.
//
// Every route then gets a track of its own in each channel it runs in, so
// that no two routes share a track: routes whose stretches in a channel do
// not overlap may share one, the others are placed side by side, those that
// come from and return to the same side of the channel nearest that side.
// A channel with more tracks than it has room for asks for a wider gap.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/geom/aabb.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene::channels {

// The packed top level as the router sees it (absolute coordinates).
struct ShelfBox {
  std::string id;
  Aabb box;
};
struct ShelfColumn {
  double left = 0, right = 0;
  std::vector<ShelfBox> boxes;  // top to bottom
};
struct Shelf {
  double top = 0, bottom = 0;
  std::vector<ShelfColumn> columns;  // left to right
};
struct ShelfLayout {
  std::vector<Shelf> shelves;
  double gap = 0;  // between shelves, columns and stacked boxes
};

// One route to plan: between two boxes of the layout, for a relationship
// whose ends lie at `from_near` inside the first and `to_near` inside the
// second (the centres of the boxes the route finally connects). Ports are
// placed across from those points where the sides allow, so the route
// leaves and enters its boxes as straight as it can.
struct Wanted {
  std::string_view from;
  std::string_view to;
  Point from_near;
  Point to_near;
};

// A planned route: the points from a port on the source box's border to a
// port on the target box's border.
struct Planned {
  Port from;
  Port to;
  std::vector<Point> points;
};

// The gaps the channels need for a track per route, by shelf: the channel
// between shelf s - 1 and shelf s (index 0 unused), and the widest of the
// channels between the columns of shelf s. 0 where a channel has room.
struct ChannelNeeds {
  std::vector<double> across;
  std::vector<double> columns;
  // Whether any need exceeds the matching gap of `granted` by more than 1.
  bool beyond(const ChannelNeeds& granted) const;
  // The larger of each pair of needs.
  void grow_to(const ChannelNeeds& more);
  // Every need times `factor`.
  ChannelNeeds scaled(double factor) const;
};

struct Plans {
  std::vector<std::optional<Planned>> routes;  // by wanted route; none when a box is not in the layout
  ChannelNeeds needs;
};

// Plans every wanted route, in order. Port ids are the box id, ":ch:" and a
// number per box.
Plans plan_routes(const ShelfLayout& layout, std::span<const Wanted> wanted);

}  // namespace borvane::scene::channels
