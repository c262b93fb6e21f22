#pragma once
// The half-unit lattice the port-to-port router searches on: a point's
// coordinates doubled and rounded to the nearest integer (halves away from
// zero), so points that round together are one node.
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "scene/geom/aabb.hpp"

namespace borvane::scene::lattice {

struct NodeKey {
  std::int64_t kx = 0;
  std::int64_t ky = 0;
  auto operator<=>(const NodeKey&) const = default;
};

// v rounded to the nearest integer, halves away from zero, like llround but
// without the library call in the common range (where v - trunc(v) is exact).
inline std::int64_t round_half_away(double v) {
  if (!(std::abs(v) < 9.0e18)) return std::llround(v);
  auto whole = static_cast<std::int64_t>(v);
  const double rest = v - static_cast<double>(whole);
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

inline NodeKey key_of(Point p) { return {round_half_away(2 * p.first), round_half_away(2 * p.second)}; }

inline Point point_of(NodeKey k) { return {static_cast<double>(k.kx) / 2, static_cast<double>(k.ky) / 2}; }

// Links join keys that agree in exactly one coordinate.
inline bool aligned(NodeKey a, NodeKey b) { return (a.kx == b.kx) != (a.ky == b.ky); }

// Orthogonal length between two keys' points; exact, since both lie on the
// half-unit lattice.
inline double link_length(NodeKey a, NodeKey b) {
  return static_cast<double>(std::llabs(a.kx - b.kx) + std::llabs(a.ky - b.ky)) / 2;
}

// The links tried after all pairs between the four fixed keys (port, stub
// end, stub end, port): each port to its stub end, then the elbows between
// the stub ends, or their straight link when they share a coordinate.
inline std::vector<std::pair<NodeKey, NodeKey>> stub_links(NodeKey from, NodeKey s, NodeKey e, NodeKey to) {
  std::vector<std::pair<NodeKey, NodeKey>> tried{{from, s}, {e, to}};
  if (s.kx != e.kx && s.ky != e.ky) {
    const NodeKey k1{e.kx, s.ky};
    const NodeKey k2{s.kx, e.ky};
    tried.insert(tried.end(), {{s, k1}, {k1, e}, {s, k2}, {k2, e}});
  } else {
    tried.emplace_back(s, e);
  }
  return tried;
}

}  // namespace borvane::scene::lattice
