// The scene router prepares one set of boxes for many routes: each of its
// routes must be exactly the port-to-port router's route among the same
// boxes without the route's two end boxes, ties and lattice rounding
// included, whatever routes came before on the same router.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scene/route/ports.hpp"
#include "scene/route/router.hpp"
#include "scene/route/scene_router.hpp"

using borvane::scene::Aabb;
using borvane::scene::allocate_side_ports;
using borvane::scene::facing_side;
using borvane::scene::Point;
using borvane::scene::Port;
using borvane::scene::PortSide;
using borvane::scene::route_port_to_port_stubbed;
using borvane::scene::SceneRouter;

namespace {

struct Boxes {
  std::vector<Aabb> boxes;
  double clearance = 6;
};

// Class boxes in one long row, as the code view places them: the same top,
// heights and widths off the lattice, so links along the rows of border
// points run past thousands of pixels of boxes.
Boxes one_row(std::mt19937& rng) {
  std::uniform_real_distribution<double> width(180, 320), gap(20, 200);
  const int heights[] = {88, 104, 120, 136};
  Boxes s;
  double x = 48;
  const int n = 10 + static_cast<int>(rng() % 50);
  for (int i = 0; i < n; ++i) {
    const double w = width(rng);
    s.boxes.push_back(Aabb::from_rect(x, 88, w, heights[rng() % 4]).expanded(4));
    x += w + gap(rng);
  }
  return s;
}

// Two rows, the upper one shorter, as with interfaces and base classes.
Boxes two_rows(std::mt19937& rng) {
  Boxes s = one_row(rng);
  for (std::size_t i = 0; i < s.boxes.size(); i += 3) {
    Aabb& b = s.boxes[i];
    b = {b.min_x, b.min_y + 300.25, b.max_x, b.max_y + 300.25};
  }
  return s;
}

// Boxes anywhere, overlapping at times, with a clearance that at times turns
// small boxes inside out.
Boxes scattered(std::mt19937& rng) {
  std::uniform_real_distribution<double> coordinate(0, 900), size(4, 150), clearance(-8, 10);
  Boxes s;
  const int n = 3 + static_cast<int>(rng() % 40);
  for (int i = 0; i < n; ++i) s.boxes.push_back(Aabb::from_rect(coordinate(rng), coordinate(rng), size(rng), size(rng)));
  s.clearance = clearance(rng);
  return s;
}

// Boxes on a grid with shared coordinates: long lines of lattice points.
Boxes grid(std::mt19937& rng) {
  Boxes s;
  const int columns = 2 + static_cast<int>(rng() % 8), rows = 2 + static_cast<int>(rng() % 5);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      s.boxes.push_back(Aabb::from_rect(c * 160.0, r * 120.0, 40 + 4.0 * (rng() % 20), 40 + 4.0 * (rng() % 10)));
  return s;
}

// Boxes far apart on a grid, sizes off the lattice: a border point rounds
// up to a quarter unit into its box, and a link from it longer than
// 10,000 times that is not blocked by that box (the segment test's
// tolerance of a ten-thousandth of the length), while shorter links are.
Boxes sparse_grid(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(30, 90);
  Boxes s;
  const int columns = 2 + static_cast<int>(rng() % 4), rows = 2 + static_cast<int>(rng() % 3);
  const double dx = 300.0 + static_cast<double>(rng() % 3000), dy = 300.0 + static_cast<double>(rng() % 3000);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) s.boxes.push_back(Aabb::from_rect(c * dx, r * dy, size(rng), size(rng)));
  s.clearance = 6.1;
  return s;
}

Port port_facing(const Aabb& box, const Aabb& other, std::size_t slot) {
  const double cx = (box.min_x + box.max_x) / 2, cy = (box.min_y + box.max_y) / 2;
  const PortSide side = facing_side(cx, cy, (other.min_x + other.max_x) / 2, (other.min_y + other.max_y) / 2);
  auto ports = allocate_side_ports("n", side, 3, box.min_x, box.min_y, box.max_x - box.min_x, box.max_y - box.min_y);
  return ports[slot % ports.size()];
}

std::vector<Aabb> without(const std::vector<Aabb>& boxes, std::size_t a, std::size_t b) {
  std::vector<Aabb> out;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (i != a && i != b) out.push_back(boxes[i]);
  return out;
}

}  // namespace

TEST(SceneRouter, RoutesLikeTheRouterWithoutTheEndBoxes) {
  std::mt19937 rng(11);
  for (int scene = 0; scene < 120; ++scene) {
    const int kind = scene % 5;
    const Boxes s = kind == 0   ? one_row(rng)
                    : kind == 1 ? two_rows(rng)
                    : kind == 2 ? scattered(rng)
                    : kind == 3 ? grid(rng)
                                : sparse_grid(rng);
    SceneRouter router(s.boxes, s.clearance);
    const double stub = std::array{28.0, 16.0, 7.5}[rng() % 3];
    for (int r = 0; r < 25; ++r) {
      const std::size_t a = rng() % s.boxes.size();
      std::size_t b = rng() % s.boxes.size();
      // Now and then a route whose ends are not both among the boxes.
      const std::size_t own_b = rng() % 10 == 0 ? SceneRouter::kNoBox : b;
      const Port from = port_facing(s.boxes[a], s.boxes[b], rng());
      const Port to = port_facing(s.boxes[b], s.boxes[a], rng());
      const std::vector<Point> expected =
          route_port_to_port_stubbed(from, to, without(s.boxes, a, own_b), s.clearance, stub);
      ASSERT_EQ(router.route(from, to, a, own_b, stub), expected) << "scene " << scene << " route " << r;
    }
  }
}
