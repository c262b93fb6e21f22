#pragma once
// Small operations on routes (polylines of scene points).
#include <span>
#include <vector>

#include "scene/geom/aabb.hpp"

namespace borvane::scene {

// Makes every step axis-parallel: a point nearly aligned with the last kept
// one (within 0.05) is snapped onto its line, any other gets an elbow
// (horizontal first).
std::vector<Point> ensure_orthogonal_poly(std::span<const Point> points);

// The length of a route measured along the axes.
double manhattan_length(std::span<const Point> points);

}  // namespace borvane::scene
