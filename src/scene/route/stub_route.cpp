/*
 * Builds the fixed pieces of an orthogonal port-to-port route: stub ends pushed straight out of a
 * port's side, a fallback path over the obstacles, and a last pass that makes a path orthogonal
 * and drops points in the middle of straight runs.
 */
#include "scene/route/stub_route.hpp"

#include <cmath>

#include "scene/geom/polyline.hpp"

namespace borvane::scene {

namespace {

// Drops the middle points of straight runs (within 0.6), judged against
// the neighbours in the input.
std::vector<Point> thin(const std::vector<Point>& path) {
  if (path.size() < 3) return path;
  std::vector<Point> out{path.front()};
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    const Point a = path[i - 1], b = path[i], c = path[i + 1];
    // Both tests look at the input neighbours, not the last kept point, so
    // (0,0),(0,5),(0,10),(4,10) becomes (0,0),(0,10),(4,10); only (0,5) lies on a run.
    const bool vertical_run = std::abs(a.first - b.first) < 0.6 && std::abs(b.first - c.first) < 0.6;
    const bool horizontal_run = std::abs(a.second - b.second) < 0.6 && std::abs(b.second - c.second) < 0.6;
    if (!vertical_run && !horizontal_run) out.push_back(b);
  }
  out.push_back(path.back());
  return out;
}

}  // namespace

Point stub_end(const Port& port, double stub) {
  switch (port.side) {
    case PortSide::North:
      return {port.x, port.y - stub};
    case PortSide::East:
      return {port.x + stub, port.y};
    case PortSide::South:
      return {port.x, port.y + stub};
    case PortSide::West:
      return {port.x - stub, port.y};
  }
  return {port.x, port.y};
}

std::array<Point, 4> stub_points(const Port& from, const Port& to, double stub) {
  return {Point{from.x, from.y}, stub_end(from, stub), stub_end(to, stub), Point{to.x, to.y}};
}

std::vector<Point> over_the_top(const std::array<Point, 4>& fixed, double top) {
  const auto [from, s, e, to] = fixed;
  // Smaller y is up here, as North subtracts; with top 100 the route rises from both stub ends to
  // y 80, then crosses.
  return {from, s, {s.first, top - 20}, {e.first, top - 20}, e, to};
}

std::vector<Point> finish_route(const std::vector<Point>& path) { return thin(ensure_orthogonal_poly(path)); }

}  // namespace borvane::scene
