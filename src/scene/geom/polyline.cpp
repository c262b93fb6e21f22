#include "scene/geom/polyline.hpp"

#include <cmath>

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

double manhattan_length(std::span<const Point> points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::abs(points[i].first - points[i - 1].first) + std::abs(points[i].second - points[i - 1].second);
  return length;
}

}  // namespace borvane::scene
