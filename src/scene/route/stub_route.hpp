#pragma once
// The fixed parts of a port-to-port route: the stub ends straight out of the
// ports, the route over the top when the search finds none, and the final
// clean-up of the found points.
#include <array>
#include <vector>

#include "scene/geom/aabb.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene {

// The point `stub` straight out of the port's side.
Point stub_end(const Port& port, double stub);

// The first search points, in order: source port, its stub end, the
// target's stub end, target port.
std::array<Point, 4> stub_points(const Port& from, const Port& to, double stub);

// The route when the search does not connect the ports: up from both stub
// ends to 20 above `top` (the least y of the stub ends and the obstacles),
// and across.
std::vector<Point> over_the_top(const std::array<Point, 4>& fixed, double top);

// The found (or fallback) points made orthogonal, without the middle points
// of straight runs.
std::vector<Point> finish_route(const std::vector<Point>& path);

}  // namespace borvane::scene
