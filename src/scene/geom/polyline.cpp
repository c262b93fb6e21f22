#include "scene/geom/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace borvane::scene {

std::vector<Point> ensure_orthogonal_poly(std::span<const Point> points) {
  if (points.empty()) return {};
  constexpr double kAligned = 0.05;
  std::vector<Point> out{points.front()};
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point p = points[i];
    const Point q = out.back();
    if (std::abs(q.first - p.first) < kAligned) {
      out.emplace_back(q.first, p.second);
    } else if (std::abs(q.second - p.second) < kAligned) {
      out.emplace_back(p.first, q.second);
    } else {
      out.emplace_back(p.first, q.second);
      out.push_back(p);
    }
  }
  return out;
}

namespace {

constexpr double kSame = 0.5;

bool vertical(Point a, Point b) { return std::abs(a.first - b.first) < kSame; }

bool between(double v, double a, double b) { return std::min(a, b) - kSame <= v && v <= std::max(a, b) + kSame; }

double clamp_between(double v, double a, double b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

// Where the segment a-b meets the segment c-d: for segments on one line the
// shared point nearest d, so that going on from it towards d keeps to c-d.
std::optional<Point> meeting(Point a, Point b, Point c, Point d) {
  const bool ab_vertical = vertical(a, b), cd_vertical = vertical(c, d);
  if (ab_vertical == cd_vertical) {
    if (ab_vertical ? std::abs(a.first - c.first) >= kSame : std::abs(a.second - c.second) >= kSame) return std::nullopt;
    const int axis = ab_vertical ? 1 : 0;
    auto along = [axis](Point p) { return axis ? p.second : p.first; };
    const double lo = std::max(std::min(along(a), along(b)), std::min(along(c), along(d)));
    const double hi = std::min(std::max(along(a), along(b)), std::max(along(c), along(d)));
    if (lo > hi + kSame) return std::nullopt;
    const double at = std::clamp(along(d), lo, std::max(lo, hi));
    return axis ? Point{a.first, at} : Point{at, a.second};
  }
  // One vertical, one horizontal: they meet at the vertical's x and the
  // horizontal's y when both lie within the other's extent.
  const auto [v1, v2, h1, h2] = ab_vertical ? std::tuple{a, b, c, d} : std::tuple{c, d, a, b};
  const Point x{v1.first, h1.second};
  if (!between(x.first, h1.first, h2.first) || !between(x.second, v1.second, v2.second)) return std::nullopt;
  return Point{clamp_between(x.first, h1.first, h2.first), clamp_between(x.second, v1.second, v2.second)};
}

bool same_point(Point a, Point b) { return std::abs(a.first - b.first) < kSame && std::abs(a.second - b.second) < kSame; }

// Drops repeated points and points in the middle of a straight run.
std::vector<Point> without_straight_middles(std::vector<Point> pts) {
  std::vector<Point> out;
  for (const Point& p : pts) {
    if (!out.empty() && same_point(out.back(), p)) continue;
    if (out.size() >= 2) {
      const Point a = out[out.size() - 2], b = out.back();
      const bool straight = (vertical(a, b) && vertical(b, p)) ||
                            (std::abs(a.second - b.second) < kSame && std::abs(b.second - p.second) < kSame);
      const bool onward = (b.first - a.first) * (p.first - b.first) + (b.second - a.second) * (p.second - b.second) > 0;
      if (straight && onward) out.back() = p;
      else out.push_back(p);
    } else {
      out.push_back(p);
    }
  }
  return out;
}

// The bridge a-d that joins segment a-b to a later segment c-d on the same
// line, when all three run the same way along it.
std::optional<Point> bridge_end(Point a, Point b, Point c, Point d) {
  const bool on_x = vertical(a, b) && vertical(c, d) && std::abs(a.first - c.first) < kSame;
  const bool on_y = !vertical(a, b) && !vertical(c, d) && std::abs(a.second - c.second) < kSame;
  if (!on_x && !on_y) return std::nullopt;
  auto along = [on_x](Point p) { return on_x ? p.second : p.first; };
  const double way = along(b) - along(a);
  if (way * (along(d) - along(c)) <= 0 || way * (along(d) - along(a)) <= 0) return std::nullopt;
  return on_x ? Point{a.first, d.second} : Point{d.first, a.second};
}

std::vector<Point> joined(const std::vector<Point>& pts, std::size_t keep_to, Point via, std::size_t resume_at) {
  std::vector<Point> cut(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(keep_to) + 1);
  cut.push_back(via);
  cut.insert(cut.end(), pts.begin() + static_cast<std::ptrdiff_t>(resume_at), pts.end());
  return without_straight_middles(std::move(cut));
}

// The route with segments i+1 .. j-1 cut out, or none: where segment j meets
// segment i the route goes on from the meeting point; where it lies further
// along the same line, a bridge joins them when `clear` allows it.
std::optional<std::vector<Point>> cut_between(const std::vector<Point>& pts, std::size_t i, std::size_t j,
                                              const Clear& clear) {
  const std::size_t last = pts.size() - 2;
  if (j == i + 1 && vertical(pts[i], pts[i + 1]) != vertical(pts[j], pts[j + 1])) return std::nullopt;
  if (const auto x = meeting(pts[i], pts[i + 1], pts[j], pts[j + 1])) {
    // A cut that would start or end the route with another leg would change
    // the way it leaves or enters its box.
    if ((i == 0 && same_point(*x, pts.front())) || (j == last && same_point(*x, pts.back()))) return std::nullopt;
    return joined(pts, i, *x, j + 1);
  }
  if (!clear || j < i + 2) return std::nullopt;
  const auto d = bridge_end(pts[i], pts[i + 1], pts[j], pts[j + 1]);
  if (!d || !clear(pts[i], *d)) return std::nullopt;
  return joined(pts, i, *d, j + 2);
}

// One cut: the first segment i (from the start) that a later segment j
// meets, taking the latest such j; false when there is none.
bool cut_once(std::vector<Point>& pts, const Clear& clear) {
  const std::size_t segments = pts.size() - 1;
  for (std::size_t i = 0; i + 1 < segments; ++i) {
    for (std::size_t j = segments - 1; j > i; --j) {
      auto cut = cut_between(pts, i, j, clear);
      // Every accepted cut drops a point, so the cutting ends.
      if (!cut || cut->size() >= pts.size()) continue;
      pts = std::move(*cut);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Point> cut_loops(std::span<const Point> points, const Clear& clear) {
  for (std::size_t i = 1; i < points.size(); ++i)
    if (!vertical(points[i - 1], points[i]) && std::abs(points[i - 1].second - points[i].second) >= kSame)
      return {points.begin(), points.end()};
  std::vector<Point> pts = without_straight_middles({points.begin(), points.end()});
  while (pts.size() >= 3 && cut_once(pts, clear)) {
  }
  return pts;
}

double manhattan_length(std::span<const Point> points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::abs(points[i].first - points[i - 1].first) + std::abs(points[i].second - points[i - 1].second);
  return length;
}

}  // namespace borvane::scene
