#pragma once
// Small operations on routes (polylines of scene points).
#include <functional>
#include <span>
#include <vector>

#include "scene/geom/aabb.hpp"

namespace borvane::scene {

// Makes every step axis-parallel: a point nearly aligned with the last kept
// one (within 0.05) is snapped onto its line, any other gets an elbow
// (horizontal first).
std::vector<Point> ensure_orthogonal_poly(std::span<const Point> points);

// Whether a straight run from one point to another may be drawn.
using Clear = std::function<bool(Point, Point)>;

// An orthogonal route without its detours: where a later segment meets an
// earlier one (crossing it, touching it or running back along it), everything
// between is cut out, and points in the middle of a straight run are dropped.
// Such a cut draws on a part of the original line, so it enters no box the
// original did not. With `clear`, a later segment further along the line of
// an earlier one, both running the same way, is joined to it by a straight
// bridge when `clear` allows the bridge. Both ends and the headings of the
// first and last legs stay.
std::vector<Point> cut_loops(std::span<const Point> points, const Clear& clear = nullptr);

// The length of a route measured along the axes.
double manhattan_length(std::span<const Point> points);

}  // namespace borvane::scene
