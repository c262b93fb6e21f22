/*
 * Chooses how to arrange a group's children. Each candidate shape (row, column, several grids, a
 * cross, a diamond) places the children's boxes from their sizes and goes through scored, which
 * charges for area and elongation, for the distance between related children and between list
 * neighbours, and for a per-shape penalty. all_shapes keeps the lowest-scoring candidate for one
 * child order, and pick_best_embed_weighted improves that order by pairwise swaps, rescoring every
 * shape after each swap. Weights are first reduced to a sorted list of related pairs;
 * PermutedAffinity rebuilds that list for each trial order from child positions instead of
 * permuting the whole matrix as the plain search does.
 */
#include "scene/arrange/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>

namespace borvane::scene::shapes {

namespace {

// Dominates the score: a pair of weight 1 that sits 10 units apart costs 20000, as much as a 100 x
// 200 area.
constexpr double kDistanceWeight = 2000;    // per unit of distance between related children
// Small enough that it mainly separates arrangements whose other terms are nearly equal, favouring
// those that keep consecutive children close.
constexpr double kNeighbourWeight = 0.01;   // per unit of distance between list neighbours
constexpr double kSquarenessWeight = 0.65;  // grows the area of elongated shapes
// A swap must lower the score by more than this to be kept, so floating-point noise alone never
// counts as an improvement.
constexpr double kSwapTolerance = 1e-6;
// The rings up to radius 20 hold 1 + 2 * 20 * 21 = 841 points, so a diamond fits at most 841
// children.
constexpr int kMaxDiamondRadius = 20;

// The related pairs of children (a < b, in the children's current order)
// with their positive weights, sorted by (a, b): the order in which the
// distance term is summed.
struct RelatedPair {
  std::size_t a;
  std::size_t b;
  double w;
};
using Affinity = std::vector<RelatedPair>;

// A matrix of another size, including the empty one, yields no pairs, so the distance term is 0.
// The i < j loops emit pairs already sorted by (a, b).
Affinity affinity_of(const Weights& weights, std::size_t n) {
  Affinity pairs;
  if (weights.n != n) return pairs;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (weights.at(i, j) > 0) pairs.push_back({i, j, weights.at(i, j)});
  return pairs;
}

// Declared ahead because the shape builders below call it before its definition.
EmbedResult scored(ShapeKind kind, std::size_t cols, std::vector<Placed> placed, const Affinity& affinity,
                   double width, double height);

double centre_x(const Placed& p) { return p.x + p.w / 2; }
double centre_y(const Placed& p) { return p.y + p.h / 2; }
// Manhattan distance between box centres.
double centre_distance(const Placed& a, const Placed& b) {
  return std::abs(centre_x(a) - centre_x(b)) + std::abs(centre_y(a) - centre_y(b));
}

// For example 5 gives 3 and 0 gives 0.
std::size_t ceil_sqrt(std::size_t n) { return static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))); }

double shape_penalty(ShapeKind kind, std::size_t n) {
  switch (kind) {
    case ShapeKind::Row:
    case ShapeKind::Col:
      // Rows and columns are free up to two children, cost 5000 for three or four and 50000
      // beyond.
      return n < 3 ? 0 : n <= 4 ? 5000 : 50000;
    case ShapeKind::Grid:
      return 0;
    case ShapeKind::Cross:
      return n <= 2 ? 400 : 50;
    case ShapeKind::Diamond:
      return n <= 3 ? 300 : 40;
  }
  return 0;
}

// Children are top-aligned at y = 0 and laid out left to right, one gap apart.
EmbedResult embed_row(std::span<const Size> sizes, double gap, const Affinity& affinity) {
  std::vector<Placed> placed;
  double x = 0, height = 0;
  for (const Size& s : sizes) {
    placed.push_back({x, 0, s.w, s.h});
    x += s.w + gap;
    height = std::max(height, s.h);
  }
  // The loop added one gap too many after the last child.
  double width = sizes.empty() ? 0 : x - gap;
  return scored(ShapeKind::Row, 0, std::move(placed), affinity, width, height);
}

EmbedResult embed_col(std::span<const Size> sizes, double gap, const Affinity& affinity) {
  std::vector<Placed> placed;
  double y = 0, width = 0;
  for (const Size& s : sizes) {
    placed.push_back({0, y, s.w, s.h});
    y += s.h + gap;
    width = std::max(width, s.w);
  }
  double height = sizes.empty() ? 0 : y - gap;
  return scored(ShapeKind::Col, 0, std::move(placed), affinity, width, height);
}

// The column counts tried for grids, in order.
std::vector<std::size_t> grid_column_counts(std::size_t n) {
  // For n = 5, root is 3 and the list is {1, 2, 3, 3, 4, 3, 4}; for n = 0 every entry is 1.
  // Repeated counts are scored again, but a repeated grid never replaces the first one, because
  // beats needs a lower score or a smaller name.
  std::size_t n1 = n >= 2 ? n : 1;
  std::size_t root = std::max<std::size_t>(ceil_sqrt(n), 1);
  return {1,
          std::min<std::size_t>(n1, 2),
          std::min<std::size_t>(n1, 3),
          std::min(n1, root),
          std::min(n1, ceil_sqrt(n) + 1),
          n == 0 ? 1 : std::min(n1, n - n / 2),
          n == 0 ? 1 : std::min<std::size_t>(n, 4)};
}

// Whether candidate a beats b: the lower score, then the smaller name; the
// earlier candidate keeps its place among full ties.
bool beats(const EmbedResult& a, const EmbedResult& b) {
  if (a.score < b.score) return true;
  if (b.score < a.score) return false;
  // Byte-wise "Col" < "Cross" < "Diamond" < "Grid" < "Row". Two grids with equal scores compare
  // equal here, so neither beats the other.
  return shape_name(a.kind) < shape_name(b.kind);
}

// The sizes and weights of the children in the order `perm` lists them.
void permute(std::span<const Size> sizes, const Weights& weights, std::span<const std::size_t> perm,
             std::vector<Size>& out_sizes, Weights& out_weights) {
  const std::size_t n = perm.size();
  out_sizes.resize(n);
  for (std::size_t a = 0; a < n; ++a) out_sizes[a] = sizes[perm[a]];
  // out_weights must already be n x n. When the weights do not match n it is left untouched; the
  // plain search passes a size-0 matrix in that case.
  if (weights.n != n) return;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) out_weights.values[a * n + b] = weights.at(perm[a], perm[b]);
}

EmbedResult cross_of(std::span<const Size> sizes, double gap, const Affinity& affinity) {
  const std::size_t n = sizes.size();
  // Needs at least one child; all_shapes calls this only when there are more than two.
  const std::size_t hub = n / 2;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < n; ++i)
    if (i != hub) others.push_back(i);
  auto distance_to_hub = [hub](std::size_t i) { return i > hub ? i - hub : hub - i; };
  // Arms go to the list neighbours nearest the hub. For n = 5 the hub is 2, the distances of 0, 1,
  // 3 and 4 are 2, 1, 1 and 2, and the stable sort gives north 1, east 3, south 0, west 4.
  std::stable_sort(others.begin(), others.end(),
                   [&](std::size_t a, std::size_t b) { return distance_to_hub(a) < distance_to_hub(b); });
  auto arm = [&](std::size_t k) -> std::optional<std::size_t> {
    if (k < others.size()) return others[k];
    return std::nullopt;
  };
  std::optional<std::size_t> north = arm(0), east = arm(1), south = arm(2), west = arm(3);

  std::vector<Placed> placed(n);
  const Size& h = sizes[hub];
  // The hub is shifted right and down far enough to leave room for the west and north arms.
  double cx = west ? sizes[*west].w + gap : 0;
  double cy = north ? sizes[*north].h + gap : 0;
  placed[hub] = {cx, cy, h.w, h.h};
  auto put = [&](std::size_t i, double x, double y) { placed[i] = {x, y, sizes[i].w, sizes[i].h}; };
  // North and south are centred horizontally on the hub; east and west are centred vertically on
  // it.
  if (north) put(*north, cx + (h.w - sizes[*north].w) / 2, 0);
  if (west) put(*west, 0, cy + (h.h - sizes[*west].h) / 2);
  if (east) put(*east, cx + h.w + gap, cy + (h.h - sizes[*east].h) / 2);
  if (south) put(*south, cx + (h.w - sizes[*south].w) / 2, cy + h.h + gap);

  double width = cx + h.w + (east ? gap + sizes[*east].w : 0);
  // A north arm wider than the hub can reach past the hub's right edge.
  if (north) width = std::max(width, placed[*north].x + placed[*north].w);
  double height = cy + h.h + (south ? gap + sizes[*south].h : 0);
  if (west) height = std::max(height, placed[*west].y + placed[*west].h);

  // Children after the first four, still in distance order, form a grid of ceil_sqrt columns that
  // starts at x = 0, one gap below everything above it.
  if (others.size() > 4) {
    std::vector<std::size_t> overflow(others.begin() + 4, others.end());
    std::vector<Size> overflow_sizes;
    for (std::size_t i : overflow) overflow_sizes.push_back(sizes[i]);
    GridLayout grid = embed_grid(overflow_sizes, gap, std::max<std::size_t>(ceil_sqrt(overflow.size()), 1));
    for (std::size_t k = 0; k < overflow.size(); ++k) {
      Placed p = grid.placed[k];
      p.y += height + gap;
      placed[overflow[k]] = p;
    }
    width = std::max(width, grid.width);
    height += gap + grid.height;
  }
  return scored(ShapeKind::Cross, 0, std::move(placed), affinity, width, height);
}

// The first n points of the diamond lattice (rings of growing Manhattan
// radius), or none when the rings up to radius 20 hold fewer.
std::optional<std::vector<std::pair<int, int>>> diamond_points(std::size_t n) {
  std::vector<std::pair<int, int>> points{{0, 0}};
  // Ring r adds 4r points, and no further ring is started once n points exist; a ring that
  // overshoots is trimmed by the resize below.
  for (int r = 1; r <= kMaxDiamondRadius && points.size() < n; ++r)
    for (int dx = -r; dx <= r; ++dx) {
      int dy = r - std::abs(dx);
      points.emplace_back(dx, dy);
      // When |dx| == r, dy is 0 and the mirrored point would repeat this one.
      if (std::abs(dx) != r) points.emplace_back(dx, -dy);
    }
  if (points.size() < n) return std::nullopt;
  points.resize(n);
  return points;
}

std::optional<EmbedResult> diamond_of(std::span<const Size> sizes, double gap, const Affinity& affinity) {
  auto points = diamond_points(sizes.size());
  if (!points) return std::nullopt;
  double largest = 0;
  for (const Size& s : sizes) largest = std::max({largest, s.w, s.h});
  // Any two distinct lattice points differ by at least one pitch along some axis, so boxes centred
  // on them stay at least `gap` apart along that axis.
  const double pitch = gap + largest;
  std::vector<Placed> placed;
  double min_x = 0, min_y = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    auto [dx, dy] = (*points)[k];
    Placed p{dx * pitch - sizes[k].w / 2, dy * pitch - sizes[k].h / 2, sizes[k].w, sizes[k].h};
    min_x = k == 0 ? p.x : std::min(min_x, p.x);
    min_y = k == 0 ? p.y : std::min(min_y, p.y);
    placed.push_back(p);
  }
  double width = 0, height = 0;
  // Moves the leftmost and topmost edges to 0 so every box lies at non-negative coordinates.
  for (Placed& p : placed) {
    p.x -= min_x;
    p.y -= min_y;
    width = std::max(width, p.x + p.w);
    height = std::max(height, p.y + p.h);
  }
  return scored(ShapeKind::Diamond, 0, std::move(placed), affinity, width, height);
}

EmbedResult scored(ShapeKind kind, std::size_t cols, std::vector<Placed> placed, const Affinity& affinity,
                   double width, double height) {
  const std::size_t n = placed.size();
  // The clamps keep area and ratio finite for zero-sized shapes. For 100 x 25 the ratio is 4 and
  // the area term is 2500 * (1 + 0.65 * 9) = 17125.
  double w = std::max(width, 1.0), h = std::max(height, 1.0);
  double ratio = std::max(std::max(width, height) / std::max(std::min(width, height), 1.0), 1.0);
  double area = w * h * (1 + kSquarenessWeight * (ratio - 1) * (ratio - 1));
  double related = 0;
  // Pairs are summed in (a, b) order, and a and b index `placed` by place in the current order.
  for (const RelatedPair& pair : affinity) related += pair.w * centre_distance(placed[pair.a], placed[pair.b]);
  double neighbours = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) neighbours += centre_distance(placed[k], placed[k + 1]);
  double score = area + kDistanceWeight * related + kNeighbourWeight * neighbours + shape_penalty(kind, n);
  return {kind, cols, std::move(placed), width, height, score};
}

EmbedResult all_shapes(std::span<const Size> sizes, double gap, const Affinity& affinity) {
  const std::size_t n = sizes.size();
  // The row is the first best. Later candidates replace it only through beats, so the offer order
  // decides only exact ties between shapes of the same kind.
  EmbedResult best = embed_row(sizes, gap, affinity);
  auto offer = [&best](EmbedResult candidate) {
    if (beats(candidate, best)) best = std::move(candidate);
  };
  offer(embed_col(sizes, gap, affinity));
  for (std::size_t cols : grid_column_counts(n)) {
    GridLayout grid = embed_grid(sizes, gap, cols);
    offer(scored(ShapeKind::Grid, cols, std::move(grid.placed), affinity, grid.width, grid.height));
  }
  // Crosses are tried only for more than two children, and diamonds only from four children on and
  // only when the lattice holds them all.
  if (n > 2) offer(cross_of(sizes, gap, affinity));
  if (n >= 4)
    if (auto diamond = diamond_of(sizes, gap, affinity)) offer(std::move(*diamond));
  return best;
}

// The weights a permutation of the children sees, as related pairs: the
// entry (a, b) of the permuted matrix is the weight of the children perm[a]
// and perm[b]. Only the positive entries of the caller's matrix count, so
// this costs the number of related pairs, not n squared.
class PermutedAffinity {
 public:
  // Both orientations (x, y) and (y, x) are kept, because which child comes first depends on the
  // positions given later.
  PermutedAffinity(const Weights& weights, std::size_t n) : active_(weights.n == n) {
    if (!active_) return;
    for (std::size_t x = 0; x < n; ++x)
      for (std::size_t y = 0; y < n; ++y)
        if (x != y && weights.at(x, y) > 0) entries_.push_back({x, y, weights.at(x, y)});
  }

  // pos[child] is the child's place. Each related pair is emitted once, oriented by the child
  // placed earlier, with the weight of the (earlier child, later child) entry, the same entry a
  // permuted matrix would expose at (a, b). Sorting reproduces the order affinity_of would give,
  // so the distance term sums in the same order. The returned list is overwritten by the next
  // call.
  const Affinity& for_positions(std::span<const std::size_t> pos) {
    pairs_.clear();
    if (!active_) return pairs_;
    for (const RelatedPair& e : entries_)
      if (pos[e.a] < pos[e.b]) pairs_.push_back({pos[e.a], pos[e.b], e.w});
    std::sort(pairs_.begin(), pairs_.end(),
              [](const RelatedPair& l, const RelatedPair& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
    return pairs_;
  }

 private:
  bool active_;
  std::vector<RelatedPair> entries_;  // caller's children (x, y) with a positive weight
  Affinity pairs_;
};

// For example 5 children allow 20 passes and 12 children allow 24.
std::size_t max_swap_passes(std::size_t n) { return n < 9 ? 4 * n : 2 * n; }

// The result with its placed list reordered so that entry i belongs to the
// caller's child i (perm[k] is the caller's child at place k).
EmbedResult in_caller_order(EmbedResult best, std::span<const std::size_t> perm) {
  std::vector<Placed> placed(perm.size());
  for (std::size_t k = 0; k < perm.size(); ++k) placed[perm[k]] = best.placed[k];
  best.placed = std::move(placed);
  return best;
}

}  // namespace

std::string_view shape_name(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Row:
      return "Row";
    case ShapeKind::Col:
      return "Col";
    case ShapeKind::Grid:
      return "Grid";
    case ShapeKind::Cross:
      return "Cross";
    case ShapeKind::Diamond:
      return "Diamond";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

GridLayout embed_grid(std::span<const Size> sizes, double gap, std::size_t cols) {
  // A column count of 0 is treated as 1, and rows round up: 5 children in 3 columns fill 2 rows,
  // with child 4 in column 1 of row 1.
  const std::size_t c = std::max<std::size_t>(cols, 1);
  const std::size_t n = sizes.size();
  const std::size_t rows = (n + c - 1) / c;
  std::vector<double> col_w(c, 0.0), row_h(rows, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    col_w[i % c] = std::max(col_w[i % c], sizes[i].w);
    row_h[i / c] = std::max(row_h[i / c], sizes[i].h);
  }
  std::vector<double> col_x(c, 0.0), row_y(rows, 0.0);
  for (std::size_t k = 1; k < c; ++k) col_x[k] = col_x[k - 1] + col_w[k - 1];
  for (std::size_t k = 1; k < rows; ++k) row_y[k] = row_y[k - 1] + row_h[k - 1];
  GridLayout grid;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t col = i % c, row = i / c;
    // Each child is centred in its cell; its column and row each add one gap per column or row
    // before it.
    grid.placed.push_back({gap * static_cast<double>(col) + col_x[col] + (col_w[col] - sizes[i].w) / 2,
                           gap * static_cast<double>(row) + row_y[row] + (row_h[row] - sizes[i].h) / 2, sizes[i].w,
                           sizes[i].h});
  }
  grid.width = std::accumulate(col_w.begin(), col_w.end(), 0.0) + gap * static_cast<double>(c - 1);
  // Gaps fall only between columns and rows, and an empty grid is 0 high.
  grid.height = rows == 0 ? 0 : std::accumulate(row_h.begin(), row_h.end(), 0.0) + gap * static_cast<double>(rows - 1);
  return grid;
}

EmbedResult finalize(ShapeKind kind, std::size_t cols, std::vector<Placed> placed, const Weights& weights,
                     double width, double height) {
  Affinity affinity = affinity_of(weights, placed.size());
  return scored(kind, cols, std::move(placed), affinity, width, height);
}

EmbedResult embed_cross(std::span<const Size> sizes, double gap, const Weights& weights) {
  return cross_of(sizes, gap, affinity_of(weights, sizes.size()));
}

std::optional<EmbedResult> embed_diamond(std::span<const Size> sizes, double gap, const Weights& weights) {
  return diamond_of(sizes, gap, affinity_of(weights, sizes.size()));
}

EmbedResult embed_all_shapes(std::span<const Size> sizes, double gap, const Weights& weights) {
  return all_shapes(sizes, gap, affinity_of(weights, sizes.size()));
}

EmbedResult pick_best_embed_weighted(std::span<const Size> sizes, double gap, const Weights& weights) {
  const std::size_t n = sizes.size();
  // No children give the default result: a row with no boxes, size 0 x 0 and score 0.
  if (n == 0) return {};
  // perm maps place to child and pos maps child to place; the two stay inverse, and permuted holds
  // the sizes in place order.
  std::vector<std::size_t> perm(n), pos(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  std::iota(pos.begin(), pos.end(), std::size_t{0});
  PermutedAffinity affinity(weights, n);
  EmbedResult best = all_shapes(sizes, gap, affinity.for_positions(pos));
  std::vector<Size> permuted(sizes.begin(), sizes.end());
  auto swap_places = [&](std::size_t i, std::size_t j) {
    std::swap(perm[i], perm[j]);
    std::swap(permuted[i], permuted[j]);
    // pos is updated from perm after the swap, so both places point back to their new children.
    pos[perm[i]] = i;
    pos[perm[j]] = j;
  };
  // Tries every pair of places in turn. A swap is kept when it beats the current best, so later
  // pairs in the same pass are compared against the improved order.
  for (std::size_t pass = 0; pass < max_swap_passes(n); ++pass) {
    bool accepted = false;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        swap_places(i, j);
        EmbedResult candidate = all_shapes(permuted, gap, affinity.for_positions(pos));
        if (candidate.score + kSwapTolerance < best.score) {
          best = std::move(candidate);
          accepted = true;
        } else {
          // Swapping again restores both perm and pos exactly.
          swap_places(i, j);
        }
      }
    // A pass with no accepted swap means no single swap improves the order, so later passes would
    // change nothing.
    if (!accepted) break;
  }
  return in_caller_order(std::move(best), perm);
}

EmbedResult plain_pick_best_embed_weighted(std::span<const Size> sizes, double gap, const Weights& weights) {
  const std::size_t n = sizes.size();
  if (n == 0) return {};
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  EmbedResult best = embed_all_shapes(sizes, gap, weights);
  std::vector<Size> permuted_sizes;
  // Without usable weights the permuted matrix stays size 0, and embed_all_shapes then finds no
  // related pairs.
  Weights permuted_weights(weights.n == n ? n : 0);
  for (std::size_t pass = 0; pass < max_swap_passes(n); ++pass) {
    bool accepted = false;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        std::swap(perm[i], perm[j]);
        // Rebuilds the whole permuted size list and weight matrix for every trial, which the fast
        // search avoids.
        permute(sizes, weights, perm, permuted_sizes, permuted_weights);
        EmbedResult candidate = embed_all_shapes(permuted_sizes, gap, permuted_weights);
        if (candidate.score + kSwapTolerance < best.score) {
          best = std::move(candidate);
          accepted = true;
        } else {
          std::swap(perm[i], perm[j]);
        }
      }
    if (!accepted) break;
  }
  return in_caller_order(std::move(best), perm);
}

}  // namespace borvane::scene::shapes
