#pragma once
// The arrangement of the top-level boxes.
//
// While the top level stays readable in one row (the row no more than 2.5
// times as wide as the top level is tall, or short), persons stand in a column at the
// left and every other top-level box in one row to their right, in root
// order. A wider top level is packed in two dimensions instead: shelves of
// columns, filled in an order that keeps related boxes close, so that edges
// between top-level boxes run in several short channels instead of one long
// corridor above a single row. Persons keep a column of their own at the
// left, ordered by where the boxes they use stand.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "domain/element.hpp"
#include "scene/nested/cell.hpp"
#include "scene/nested/model_maps.hpp"
#include "scene/route/shelf_channels.hpp"

namespace borvane::scene::nested {

// Relationships between the subtrees of two top-level boxes: the affinity
// that the two-dimensional packing keeps short. Built once per layout.
class TopLevelAffinity {
 public:
  TopLevelAffinity() = default;
  TopLevelAffinity(std::span<const Cell> roots, std::span<const domain::Relationship> relationships,
                   const ModelMaps& maps);

  struct Link {
    std::size_t other;
    double weight;
  };
  // The links of root i, each other root once.
  std::span<const Link> links(std::size_t i) const { return links_[i]; }
  std::size_t size() const { return links_.size(); }

 private:
  std::vector<std::vector<Link>> links_;
};

// Places the roots (absolute positions). `gap` is the gap between packed
// boxes, widened where `channels` asks for more (between the shelves, and
// between the columns of a shelf); the row keeps its fixed spacing.
// Returns the shelves of a packed top level, or none for the row.
std::optional<channels::ShelfLayout> arrange_top_level(std::span<Cell> roots, const TopLevelAffinity& affinity,
                                                      double gap, const channels::ChannelNeeds& channels = {});

// The gap of the packed top level when its boxes are asked to stand `boost`
// apart (0: no request).
double packed_top_level_gap(double boost);

}  // namespace borvane::scene::nested
