#pragma once
// A colour for every route, so that routes that run together (a shared
// corridor, a fan from one port) differ from one another, and each one can be
// followed where it leaves the bundle and matched with its label.
#include <cstdint>
#include <vector>

#include "viewer/edge_geometry.hpp"

namespace borvane::viewer {

// Per edge, an index into style::kRouteColours: each route takes the first
// colour that no earlier route running within a few units of it along a
// parallel stretch has taken, or the least taken one among them.
std::vector<std::uint8_t> route_colours(const std::vector<DrawnEdge>& edges);

}  // namespace borvane::viewer
