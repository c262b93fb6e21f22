#pragma once
// Shape embedding: how the children of a group box are arranged inside it.
// A fixed family of shapes (a row, a column, grids of several widths, a
// cross around a hub, a diamond of rings) is scored by compactness,
// squareness and the distance between related children; swapping children
// improves the choice. Works on sizes only: the caller adds the parent's
// inset and header.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scene/arrange/minla.hpp"

namespace borvane::scene::shapes {

enum class ShapeKind { Row, Col, Grid, Cross, Diamond };

// "Row", "Col", "Grid", "Cross" or "Diamond": equal scores are ordered by it.
std::string_view shape_name(ShapeKind kind);

struct Size {
  double w = 0;
  double h = 0;
};

// A child's box relative to the shape's own origin.
struct Placed {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct EmbedResult {
  ShapeKind kind = ShapeKind::Row;
  std::size_t cols = 0;        // column count of a grid
  std::vector<Placed> placed;  // one per child, in the order given
  double width = 0;
  double height = 0;
  double score = 0;  // lower is better
};

// The affinity of every pair of children (the relationships between their
// subtrees); an empty matrix (size 0) means no weights.
using Weights = minla::Weights;

// The best arrangement, improved by swapping children; its placed list is in
// the caller's child order. No children give an empty 0 x 0 result.
EmbedResult pick_best_embed_weighted(std::span<const Size> sizes, double gap, const Weights& weights);

// The same search written plainly: every tried swap permutes the whole weight
// matrix and scores it in full. The reference the fast search is tested
// against.
EmbedResult plain_pick_best_embed_weighted(std::span<const Size> sizes, double gap, const Weights& weights);

// The best candidate shape for the children in the given order.
EmbedResult embed_all_shapes(std::span<const Size> sizes, double gap, const Weights& weights);

// A grid: child i in column i mod cols and row i / cols, centred in its cell.
struct GridLayout {
  std::vector<Placed> placed;
  double width = 0;
  double height = 0;
};
GridLayout embed_grid(std::span<const Size> sizes, double gap, std::size_t cols);

// A cross around the middle child (more than two children): the nearest
// list neighbours become the north, east, south and west arms, the rest a
// grid below.
EmbedResult embed_cross(std::span<const Size> sizes, double gap, const Weights& weights);

// Children centred on the points of a diamond lattice (at least four
// children); none when the lattice of radius 20 is too small.
std::optional<EmbedResult> embed_diamond(std::span<const Size> sizes, double gap, const Weights& weights);

// Scores an arrangement (lower is better) and returns it as a result.
EmbedResult finalize(ShapeKind kind, std::size_t cols, std::vector<Placed> placed, const Weights& weights,
                     double width, double height);

}  // namespace borvane::scene::shapes
