/*
 * Indexes boxes in a uniform grid and answers geometric questions about them: whether a segment
 * crosses a box, how to route around one box, and how to thin a polyline. rebuild turns each box
 * into a span of cells with cells_of. It then lays the entries out either densely, as one slot per
 * cell over the occupied bounds, or sparsely, as sorted cell keys. Both layouts fill the same
 * starts_ and items_ arrays, so cell and the header's query template read slot k as
 * items_[starts_[k], starts_[k + 1]). detour_around scores ten fixed orthogonal paths with
 * segment_hits_aabb.
 */
#include "scene/geom/collision.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace borvane::scene {

namespace {

// The grid cell of a coordinate, clamped to the 32-bit cell range so that a
// far-away coordinate cannot overflow the cell number.
std::int32_t cell_coordinate(double v, double cell_size) {
  // floor rather than truncation keeps negative coordinates in negative cells: with cell size 16,
  // v = -0.5 gives cell -1, not 0.
  double c = std::floor(v / cell_size);
  // The clamp happens in double before the cast, because converting an out-of-range double to
  // int32 is undefined behaviour.
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(c, lo, hi));
}

// A NaN or infinite coordinate would make the cell arithmetic meaningless, so cells_of gives such
// boxes no cells at all.
bool is_finite(const Aabb& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

}  // namespace

// ---- SpatialHash ----

std::uint64_t SpatialHash::key_of(std::int32_t column, std::int32_t row) {
  // Offsetting by 2^31 maps signed cells onto unsigned ones in the same order.
  auto biased = [](std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) + (1LL << 31)); };
  // Row goes in the high half, so keys sort by row and then by column; the sparse per-row range
  // scan relies on this order.
  return (biased(row) << 32) | biased(column);
}

SpatialHash::CellSpan SpatialHash::cells_of(const Aabb& box) const {
  // col0 > col1 makes this span empty.
  if (!is_finite(box)) return {0, 0, -1, -1};
  return {cell_coordinate(box.min_x, cell_size_), cell_coordinate(box.min_y, cell_size_),
          cell_coordinate(box.max_x, cell_size_), cell_coordinate(box.max_y, cell_size_)};
}

std::size_t SpatialHash::first_key_at_or_after(std::uint64_t key) const {
  // Returns keys_.size() when every key is smaller than the one sought.
  return static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
}

SpatialHash SpatialHash::build(std::span<const Aabb> boxes, double cell_size) {
  SpatialHash hash;
  hash.rebuild(boxes, cell_size);
  return hash;
}

void SpatialHash::rebuild(std::span<const Aabb> boxes, double cell_size) {
  // Any size below 16 is raised to 16, so passing 4 gives 16. Every buffer is cleared rather than
  // freed, so its capacity carries over to the next rebuild.
  cell_size_ = std::max(cell_size, 16.0);
  dense_ = true;
  bounds_ = {};
  keys_.clear();
  starts_.clear();
  items_.clear();
  spans_.clear();
  // One span is stored per box, empty ones included, so position i in spans_ is the box index
  // stored in items_.
  spans_.reserve(boxes.size());
  std::uint64_t entries = 0;
  for (const Aabb& box : boxes) {
    const CellSpan span = cells_of(box);
    spans_.push_back(span);
    if (span.empty()) continue;
    // The widths are taken in 64 bits because clamped extreme cells would overflow int32. For
    // example, columns 2..4 and rows 0..1 give 3 * 2 = 6 entries.
    entries += static_cast<std::uint64_t>(std::int64_t{span.col1} - span.col0 + 1) *
               static_cast<std::uint64_t>(std::int64_t{span.row1} - span.row0 + 1);
    if (bounds_.empty()) {
      bounds_ = span;
    } else {
      bounds_ = {std::min(bounds_.col0, span.col0), std::min(bounds_.row0, span.row0),
                 std::max(bounds_.col1, span.col1), std::max(bounds_.row1, span.row1)};
    }
  }
  // When no box occupies any cell, items_ stays empty, and cell and any_in_cells return early on
  // that.
  if (entries == 0) return;
  // The flat layout costs one slot per cell of the bounds; worth it while
  // that stays within a small multiple of the entries.
  const CellSpan& b = bounds_;
  const auto cells = static_cast<std::uint64_t>(std::int64_t{b.col1} - b.col0 + 1) *
                     static_cast<std::uint64_t>(std::int64_t{b.row1} - b.row0 + 1);
  // 100 entries inside a 40x30 bounds (1200 cells, at most 1424) go dense; the same entries spread
  // over 100x100 go sparse.
  dense_ = cells <= 4 * entries + 1024;
  if (dense_) {
    build_dense(spans_);
  } else {
    build_sparse(spans_);
  }
}

void SpatialHash::build_dense(std::span<const CellSpan> spans) {
  const std::int64_t width = std::int64_t{bounds_.col1} - bounds_.col0 + 1;
  const std::int64_t height = std::int64_t{bounds_.row1} - bounds_.row0 + 1;
  // There is one slot per cell plus a final sentinel. Counts go into starts_[slot + 1], so that
  // after the prefix sums starts_[k] is where slot k begins.
  starts_.assign(static_cast<std::size_t>(width * height) + 1, 0);
  // Counting pass, prefix sums, then a filling pass in box order, which
  // leaves each cell's indices ascending.
  const auto for_each_slot = [&](const CellSpan& span, auto&& action) {
    for (std::int64_t row = span.row0; row <= span.row1; ++row) {
      for (std::int64_t col = span.col0; col <= span.col1; ++col) {
        // With bounds columns -2..1 (width 4) and rows starting at 3, cell (0, 4) lands in slot 1
        // * 4 + 2 = 6.
        action(static_cast<std::size_t>((row - bounds_.row0) * width + (col - bounds_.col0)));
      }
    }
  };
  for (const CellSpan& span : spans) {
    if (!span.empty()) for_each_slot(span, [&](std::size_t slot) { ++starts_[slot + 1]; });
  }
  for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
  items_.resize(starts_.back());
  // fill_ holds one write cursor per slot, starting at that slot's begin.
  fill_.assign(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i].empty()) {
      for_each_slot(spans[i], [&](std::size_t slot) { items_[fill_[slot]++] = static_cast<std::uint32_t>(i); });
    }
  }
}

void SpatialHash::build_sparse(std::span<const CellSpan> spans) {
  // (cell key, box index) pairs; sorting them puts each cell's indices in
  // ascending order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const CellSpan& span = spans[i];
    if (span.empty()) continue;
    for (std::int64_t row = span.row0; row <= span.row1; ++row) {
      for (std::int64_t col = span.col0; col <= span.col1; ++col) {
        // The loop variables lie within the span's int32 bounds, so these narrowing casts preserve
        // the value.
        entries.emplace_back(key_of(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row)),
                             static_cast<std::uint32_t>(i));
      }
    }
  }
  // Sorting the pairs orders them by key, then by box index.
  std::sort(entries.begin(), entries.end());
  items_.reserve(entries.size());
  for (const auto& [key, index] : entries) {
    // Each new key opens a slot. The sentinel pushed after the loop gives the last slot its end.
    if (keys_.empty() || keys_.back() != key) {
      keys_.push_back(key);
      starts_.push_back(static_cast<std::uint32_t>(items_.size()));
    }
    items_.push_back(index);
  }
  starts_.push_back(static_cast<std::uint32_t>(items_.size()));
}

std::span<const std::uint32_t> SpatialHash::cell(std::int32_t column, std::int32_t row) const {
  std::size_t slot = 0;
  // This also keeps the dense arithmetic away from an empty bounds_.
  if (items_.empty()) return {};
  if (dense_) {
    // Cells outside the occupied bounds hold nothing and have no slot.
    if (column < bounds_.col0 || column > bounds_.col1 || row < bounds_.row0 || row > bounds_.row1) return {};
    const std::int64_t width = std::int64_t{bounds_.col1} - bounds_.col0 + 1;
    slot = static_cast<std::size_t>((std::int64_t{row} - bounds_.row0) * width + (column - bounds_.col0));
  } else {
    const std::uint64_t key = key_of(column, row);
    slot = first_key_at_or_after(key);
    if (slot == keys_.size() || keys_[slot] != key) return {};
  }
  return {items_.data() + starts_[slot], items_.data() + starts_[slot + 1]};
}

std::vector<std::size_t> SpatialHash::query_aabb(const Aabb& query) const {
  std::vector<std::size_t> found;
  // Returning false lets the walk cover every cell. A box spanning several cells is therefore
  // pushed once per cell, which is why the results are sorted and deduplicated afterwards.
  any_in_cells(query, [&](std::size_t index) {
    found.push_back(index);
    return false;
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// ---- segment against box ----

namespace {

// Narrows the parameter range [entry, exit] of a segment p + t·d to one slab
// [lo, hi] of the box; false when the segment misses the slab.
bool clip_slab(double p, double d, double lo, double hi, double& entry, double& exit) {
  // A segment parallel to the slab lies inside it entirely or misses it entirely.
  if (std::abs(d) < 1e-12) return lo <= p && p <= hi;
  double t0 = (lo - p) / d;
  double t1 = (hi - p) / d;
  // A negative direction reaches hi before lo.
  if (t0 > t1) std::swap(t0, t1);
  entry = std::max(entry, t0);
  exit = std::min(exit, t1);
  // Equality keeps a single touching parameter as a hit.
  return entry <= exit;
}

}  // namespace

bool segment_hits_aabb(const Aabb& box, double x1, double y1, double x2, double y2) {
  double dx = x2 - x1;
  double dy = y2 - y1;
  // A degenerate segment becomes a point-in-closed-box test.
  if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9) {
    return box.min_x <= x1 && x1 <= box.max_x && box.min_y <= y1 && y1 <= box.max_y;
  }
  // Clipping starts from the whole segment, t in [0, 1].
  double entry = 0;
  double exit = 1;
  if (!clip_slab(x1, dx, box.min_x, box.max_x, entry, exit)) return false;
  if (!clip_slab(y1, dy, box.min_y, box.max_y, entry, exit)) return false;
  // Contact within the first or last ten-thousandth is only touching.
  return exit > 1e-4 && entry < 0.9999;
}

// ---- detour around one box ----

namespace {

// Sums axis-wise distances, so (0,0)->(3,4)->(3,10) measures 7 + 6 = 13.
double orthogonal_length(std::span<const Point> path) {
  double total = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    total += std::abs(path[i].first - path[i - 1].first) + std::abs(path[i].second - path[i - 1].second);
  }
  return total;
}

bool clear_of(const Aabb& box, std::span<const Point> path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (segment_hits_aabb(box, path[i - 1].first, path[i - 1].second, path[i].first, path[i].second)) return false;
  }
  return true;
}

}  // namespace

std::vector<Point> detour_around(const Aabb& box, Point a, Point b) {
  const auto [x1, y1] = a;
  const auto [x2, y2] = b;
  // Each side line lies 8 outside the box.
  const double l = box.min_x - 8;
  const double r = box.max_x + 8;
  const double t = box.min_y - 8;
  const double u = box.max_y + 8;
  // The first four candidates pass along one side line, the next four turn past a corner onto the
  // top or bottom line, and the last two wrap around three sides.
  const std::array<std::vector<Point>, 10> candidates{{
      {a, {l, y1}, {l, y2}, b},
      {a, {r, y1}, {r, y2}, b},
      {a, {x1, t}, {x2, t}, b},  // over the top: also the answer when nothing is clear
      {a, {x1, u}, {x2, u}, b},
      {a, {l, y1}, {l, t}, {x2, t}, b},
      {a, {r, y1}, {r, t}, {x2, t}, b},
      {a, {l, y1}, {l, u}, {x2, u}, b},
      {a, {r, y1}, {r, u}, {x2, u}, b},
      {a, {x1, t}, {l, t}, {l, u}, {x2, u}, b},
      {a, {x1, u}, {r, u}, {r, t}, {x2, t}, b},
  }};
  const std::vector<Point>* best = nullptr;
  double best_length = 0;
  for (const auto& candidate : candidates) {
    if (!clear_of(box, candidate)) continue;
    double length = orthogonal_length(candidate);
    // Strict less-than keeps the earliest of equally short candidates.
    if (best == nullptr || length < best_length) {
      best = &candidate;
      best_length = length;
    }
  }
  // This fallback may itself cross the box.
  return best != nullptr ? *best : candidates[2];
}

// ---- near-duplicate removal ----

std::vector<Point> simplify_polyline(std::span<const Point> points) {
  // The first point is always kept, and empty input gives an empty result.
  std::vector<Point> kept;
  kept.reserve(points.size());
  for (const Point& p : points) {
    // Points are compared with the last kept point, not the previous input. So (0,0), (0.3,0.3),
    // (0.6,0) drops only the middle one: 0.6 from (0,0) is not under 0.5.
    if (!kept.empty() && std::abs(p.first - kept.back().first) < 0.5 && std::abs(p.second - kept.back().second) < 0.5) {
      continue;
    }
    kept.push_back(p);
  }
  return kept;
}

}  // namespace borvane::scene
