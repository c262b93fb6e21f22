#pragma once
// The port-to-port router for many routes among one fixed set of boxes, such
// as all edges of the code view, where every route avoids every box except
// its own two ends. Rebuilding the router's visibility graph per route costs
// time in the number of boxes for each route; here the boxes' corner and
// side-middle points, the lines through them and the boxes each line
// crosses are prepared once, and each route searches that structure with
// its two end boxes left out. The routes are exactly those of
// `route_port_to_port_stubbed` given the same boxes without the two ends.
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "scene/geom/collision.hpp"
#include "scene/route/lattice.hpp"
#include "scene/route/min_cost_queue.hpp"
#include "scene/route/ports.hpp"

namespace borvane::scene {

class SceneRouter {
 public:
  // The index of no box, for a route with fewer than two end boxes among
  // the obstacles.
  static constexpr std::size_t kNoBox = static_cast<std::size_t>(-1);

  // Routes keep `clearance` away from every box of `obstacles`.
  SceneRouter(std::span<const Aabb> obstacles, double clearance);

  // The route of `route_port_to_port_stubbed` (from, to, the obstacles
  // without those numbered `own_a` and `own_b`, clearance, stub).
  std::vector<Point> route(const Port& from, const Port& to, std::size_t own_a, std::size_t own_b, double stub);

 private:
  // A box crossing a line: its extent along the line, in the coordinates of
  // one walking direction (mirrored for walks towards smaller coordinates).
  struct Interval {
    double lo;
    double hi;
    std::uint32_t box;
  };
  // The three largest `hi` among a prefix of intervals, largest first, so
  // that the largest one not of the two end boxes is at hand.
  struct TopThree {
    double hi[3];
    std::uint32_t box[3];
  };
  // The boxes crossing one line for walks in one direction: intervals by
  // `lo`, and top[k] over intervals [0, k).
  struct Sweep {
    std::vector<Interval> intervals;
    std::vector<TopThree> top;
  };
  // A row (same y) or column (same x) of points.
  struct Line {
    bool horizontal = true;
    std::int64_t across = 0;             // the key coordinate the points share
    std::vector<std::uint32_t> members;  // border keys on it, ascending along it
    double reach = 0;                    // largest |coordinate| along it
    bool swept = false;
    Sweep ahead;   // for walks towards larger coordinates
    Sweep behind;  // for walks towards smaller ones
  };
  // The boxes that contributed a border key: a key of only the two end
  // boxes is no search point of that route.
  struct Owners {
    std::uint32_t first;
    std::uint32_t second;
    bool more;
  };
  // A search point of the current route that is no border key, or an
  // elbow, which has links only to the stub ends.
  struct ExtraNode {
    lattice::NodeKey key;
    bool candidate;  // a port or stub end, linked like any point
    std::uint32_t row;
    std::uint32_t column;
  };
  struct Neighbour {
    double along;
    std::uint32_t node;
  };

  std::uint32_t line_at(bool horizontal, std::int64_t across);
  void sweep(Line& line);
  bool is_end(std::uint32_t box) const { return box == own_a_ || box == own_b_; }
  bool present(std::uint32_t key) const;
  lattice::NodeKey key_of_node(std::uint32_t node) const;
  std::uint32_t node_at(lattice::NodeKey key, bool candidate);
  void set_up_route(const std::array<Point, 4>& fixed);
  void links_of(std::uint32_t node);
  void walk(std::uint32_t line_index, double from, int direction, std::vector<Neighbour>& found);
  double highest_other(const TopThree& top) const;
  bool blocked_exactly(const Line& line, double a, double c, std::span<const Interval> candidates,
                       double hi_floor, int direction) const;
  bool link_clear(lattice::NodeKey p, lattice::NodeKey q) const;
  bool search(std::uint32_t start, std::uint32_t target);

  std::vector<Aabb> boxes_;
  SpatialHash hash_;
  Aabb bounds_{};  // all finite box coordinates lie within
  std::vector<lattice::NodeKey> keys_;  // border keys, sorted by (kx, ky)
  std::vector<Owners> owners_;
  std::vector<std::uint32_t> key_row_, key_column_;  // line of each key
  std::vector<Line> lines_;
  std::unordered_map<std::int64_t, std::uint32_t> rows_, columns_;
  std::vector<std::uint32_t> seen_;  // per box, the last line that gathered it
  std::uint32_t gathering_ = 0;

  // The current route, reused from route to route.
  std::uint32_t own_a_ = 0, own_b_ = 0;
  std::vector<std::uint32_t> fixed_nodes_;
  std::vector<ExtraNode> extra_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> port_links_;
  std::vector<double> distance_;
  std::vector<std::uint32_t> predecessor_;
  std::vector<bool> visited_;
  std::vector<std::uint32_t> touched_;
  std::vector<std::uint32_t> links_;
  std::vector<Neighbour> scratch_;
  MinCostQueue queue_;
};

}  // namespace borvane::scene
