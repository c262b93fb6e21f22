#include "scene/route/lane_router.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>

namespace borvane::scene {

namespace {

// Coordinates closer than this are one lane.
constexpr double kSameLane = 0.01;

struct Step {
  int dx, dy;
};
// Moves by heading, in the order of PortSide: north (up), east, south, west.
constexpr Step kSteps[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

void add_unique_sorted(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  std::vector<double> out;
  out.reserve(v.size());
  for (double c : v)
    if (out.empty() || c - out.back() > kSameLane) out.push_back(c);
  v = std::move(out);
}

std::size_t index_of(const std::vector<double>& v, double c) {
  auto it = std::lower_bound(v.begin(), v.end(), c - kSameLane);
  return static_cast<std::size_t>(it - v.begin());
}

double stub_coordinate(Point p, PortSide heading, double stub, bool along_x) {
  const Step s = kSteps[static_cast<int>(heading)];
  return along_x ? p.first + s.dx * stub : p.second + s.dy * stub;
}

// The lanes and which unit moves between neighbouring lane crossings run
// through a box's interior.
class LaneGrid {
 public:
  LaneGrid(std::vector<double> xs, std::vector<double> ys, std::span<const Aabb> blocked)
      : xs_(std::move(xs)), ys_(std::move(ys)) {
    const std::size_t nx = xs_.size(), ny = ys_.size();
    across_.assign(nx * ny, 0);
    down_.assign(nx * ny, 0);
    for (const Aabb& b : blocked) mark(b);
  }

  std::size_t nx() const { return xs_.size(); }
  std::size_t ny() const { return ys_.size(); }
  const std::vector<double>& xs() const { return xs_; }
  const std::vector<double>& ys() const { return ys_; }

  // Whether the unit move from crossing (i, j) along `heading` stays on the
  // grid and out of every box.
  bool open(std::size_t i, std::size_t j, int heading) const {
    switch (heading) {
      case 0:
        return j > 0 && !down_[(j - 1) * nx() + i];
      case 1:
        return i + 1 < nx() && !across_[j * nx() + i];
      case 2:
        return j + 1 < ny() && !down_[j * nx() + i];
      default:
        return i > 0 && !across_[j * nx() + i - 1];
    }
  }

 private:
  // A move between two neighbouring crossings crosses the box's interior
  // exactly when its middle lies strictly inside the box, since every box
  // border is a lane.
  void mark(const Aabb& b) {
    const std::size_t i0 = index_of(xs_, b.min_x), i1 = index_of(xs_, b.max_x);
    const std::size_t j0 = index_of(ys_, b.min_y), j1 = index_of(ys_, b.max_y);
    for (std::size_t j = j0 + 1; j < j1 && j < ny(); ++j)
      for (std::size_t i = i0; i < i1 && i + 1 < nx(); ++i) across_[j * nx() + i] = 1;
    for (std::size_t i = i0 + 1; i < i1 && i < nx(); ++i)
      for (std::size_t j = j0; j < j1 && j + 1 < ny(); ++j) down_[j * nx() + i] = 1;
  }

  std::vector<double> xs_, ys_;
  std::vector<char> across_;  // move (i, j) → (i + 1, j) blocked
  std::vector<char> down_;    // move (i, j) → (i, j + 1) blocked
};

// The search's cost and way back per state, kept per thread between routes
// so a route does not pay for allocating and clearing them: a state counts as
// reached only when its stamp is the current search's.
struct SearchBuffers {
  std::vector<double> cost;
  std::vector<std::uint32_t> before;
  std::vector<std::uint32_t> stamp;
  std::uint32_t current = 0;

  double cost_of(std::size_t s) const {
    return stamp[s] == current ? cost[s] : std::numeric_limits<double>::infinity();
  }
  void reach(std::size_t s, double c, std::uint32_t from) {
    cost[s] = c;
    before[s] = from;
    stamp[s] = current;
  }
};

SearchBuffers& search_buffers(std::size_t states) {
  thread_local SearchBuffers buffers;
  if (buffers.stamp.size() < states) {
    buffers.cost.resize(states);
    buffers.before.resize(states);
    buffers.stamp.resize(states, 0);
  }
  if (++buffers.current == 0) {
    std::fill(buffers.stamp.begin(), buffers.stamp.end(), 0);
    buffers.current = 1;
  }
  return buffers;
}

// Drops the middle points of straight runs.
std::vector<Point> corners_only(const std::vector<Point>& path) {
  std::vector<Point> out;
  for (const Point& p : path) {
    if (out.size() >= 2) {
      const Point& a = out[out.size() - 2];
      const Point& b = out.back();
      const bool straight = (std::abs(a.first - b.first) < kSameLane && std::abs(b.first - p.first) < kSameLane) ||
                            (std::abs(a.second - b.second) < kSameLane && std::abs(b.second - p.second) < kSameLane);
      if (straight) out.back() = p;
      else out.push_back(p);
    } else if (out.empty() || std::abs(out.back().first - p.first) > kSameLane ||
               std::abs(out.back().second - p.second) > kSameLane) {
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<Point>> route_on_lanes(LaneEnd from, LaneEnd to, std::span<const Aabb> blocked,
                                                 const LaneRouteOptions& options) {
  std::vector<double> xs{from.at.first, to.at.first}, ys{from.at.second, to.at.second};
  xs.reserve(2 * blocked.size() + 4);
  ys.reserve(2 * blocked.size() + 4);
  // The lanes a stub's length out of each end: the source leaves along its
  // heading, the target is entered along its heading, so its lane lies
  // behind it.
  xs.push_back(stub_coordinate(from.at, from.heading, options.stub, true));
  ys.push_back(stub_coordinate(from.at, from.heading, options.stub, false));
  xs.push_back(stub_coordinate(to.at, to.heading, -options.stub, true));
  ys.push_back(stub_coordinate(to.at, to.heading, -options.stub, false));
  for (const Aabb& b : blocked) {
    xs.push_back(b.min_x);
    xs.push_back(b.max_x);
    ys.push_back(b.min_y);
    ys.push_back(b.max_y);
  }
  add_unique_sorted(xs);
  add_unique_sorted(ys);
  if (xs.size() * ys.size() > options.max_nodes) return std::nullopt;
  const LaneGrid grid(std::move(xs), std::move(ys), blocked);
  const std::size_t nx = grid.nx(), ny = grid.ny();

  // Search states: a crossing and the heading of the move that reached it.
  const auto state = [&](std::size_t i, std::size_t j, int h) { return (j * nx + i) * 4 + static_cast<std::size_t>(h); };
  const std::size_t states = nx * ny * 4;
  SearchBuffers& buffers = search_buffers(states);
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;

  const std::size_t si = index_of(grid.xs(), from.at.first), sj = index_of(grid.ys(), from.at.second);
  const std::size_t ti = index_of(grid.xs(), to.at.first), tj = index_of(grid.ys(), to.at.second);
  // The distance along the axes to the target never exceeds the cost still
  // to pay, so searching in the order of cost plus that distance finds the
  // cheapest route first while looking at far fewer states.
  const auto remaining = [&](std::size_t i, std::size_t j) {
    return std::abs(grid.xs()[i] - to.at.first) + std::abs(grid.ys()[j] - to.at.second);
  };
  const int first = static_cast<int>(from.heading), last = static_cast<int>(to.heading);
  const std::size_t start = state(si, sj, first);
  buffers.reach(start, 0, static_cast<std::uint32_t>(start));
  queue.emplace(remaining(si, sj), static_cast<std::uint32_t>(start));
  std::size_t goal = states;
  while (!queue.empty()) {
    const std::uint32_t s = queue.top().second;
    const double c = buffers.cost_of(s);
    const std::size_t cell = s / 4;
    const int heading = static_cast<int>(s % 4);
    const std::size_t i = cell % nx, j = cell / nx;
    if (queue.top().first > c + remaining(i, j)) {
      queue.pop();
      continue;
    }
    queue.pop();
    if (i == ti && j == tj && heading == last && s != start) {
      goal = s;
      break;
    }
    for (int h = 0; h < 4; ++h) {
      if (h == (heading + 2) % 4) continue;  // no turning back
      if (s == start && h != first) continue;  // leave the source straight out
      if (!grid.open(i, j, h)) continue;
      const std::size_t ni = i + kSteps[h].dx, nj = j + kSteps[h].dy;
      const double length = std::abs(grid.xs()[ni] - grid.xs()[i]) + std::abs(grid.ys()[nj] - grid.ys()[j]);
      const double next = c + length + (h == heading ? 0 : options.bend_cost);
      const std::size_t n = state(ni, nj, h);
      if (next < buffers.cost_of(n)) {
        buffers.reach(n, next, s);
        queue.emplace(next + remaining(ni, nj), static_cast<std::uint32_t>(n));
      }
    }
  }
  if (goal == states) return std::nullopt;

  std::vector<Point> path;
  for (std::size_t s = goal;; s = buffers.before[s]) {
    const std::size_t cell = s / 4;
    path.emplace_back(grid.xs()[cell % nx], grid.ys()[cell / nx]);
    if (s == start) break;
  }
  std::reverse(path.begin(), path.end());
  path.front() = from.at;
  path.back() = to.at;
  return corners_only(path);
}

}  // namespace borvane::scene
