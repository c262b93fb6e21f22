#include "scene/route/shelf_channels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <queue>

namespace borvane::scene::channels {

namespace {

constexpr double kBendCost = 80;
constexpr double kCrowdCost = 6;      // per route already running in a stretch
constexpr double kPortInset = 18;     // no port closer than this to a corner
constexpr double kPortSpacing = 12;   // between two ports of one side
constexpr double kTrackSpacing = 10;  // between two tracks of one channel, where it has the room
constexpr double kTightTracks = 3;    // the least: a busy channel asks only for this much per track
constexpr double kTrackMargin = 10;   // between a channel's outer tracks and its boxes
constexpr double kSame = 0.5;         // coordinates closer than this are one
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Directions in the order of the port sides: north (up), east, south, west.
enum Dir : int { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};
int opposite(int d) { return (d + 2) % 4; }
bool moves_along_x(int d) { return d == kEast || d == kWest; }

// ---- the graph of channels ----

struct Line {
  bool horizontal = true;
  double at = 0;        // y of a horizontal line, x of a vertical one
  double room = 0;      // the width of the free channel around `at`
  int grows = 0;        // 0: tracks centred on `at`; -1 or +1: tracks grow that way from `at` (outer lines)
  std::vector<int> nodes;  // sorted along the line
  int across_of = -1;   // the channel above shelf s (s >= 1), whose gap that shelf's place sets
  int column_of = -1;   // a channel between two columns of shelf s
};

struct Node {
  double x = 0, y = 0;
  int next[4] = {-1, -1, -1, -1};
};

// A box side and the channel it faces. Coordinates along the line: y for a
// vertical line, x for a horizontal one.
struct Face {
  int line = -1;
  double lo = 0, hi = 0;  // where ports may sit along the side
  double side_at = 0;     // the side's own coordinate across the line
  int out = kNorth;       // the direction out of the box through this side
};

struct BoxFaces {
  Aabb box;
  Face faces[4];
};

double along(const Node& n, const Line& l) { return l.horizontal ? n.x : n.y; }

class Graph {
 public:
  explicit Graph(const ShelfLayout& layout) { build(layout); }

  std::vector<Line> lines;
  std::vector<Node> nodes;
  std::unordered_map<std::string_view, BoxFaces> boxes;

 private:
  int add_line(bool horizontal, double at, double room, int grows = 0) {
    lines.push_back({horizontal, at, room, grows, {}});
    return static_cast<int>(lines.size()) - 1;
  }

  // The node where a horizontal and a vertical line meet.
  int node_at(int h, int v) {
    auto [it, fresh] = node_of_.try_emplace({h, v}, static_cast<int>(nodes.size()));
    if (fresh) {
      nodes.push_back({lines[v].at, lines[h].at, {-1, -1, -1, -1}});
      lines[h].nodes.push_back(it->second);
      lines[v].nodes.push_back(it->second);
    }
    return it->second;
  }

  static Face face(int line, double lo, double hi, double side_at, int out) {
    if (hi - lo < 0) lo = hi = (lo + hi) / 2;
    return {line, lo, hi, side_at, out};
  }

  void build(const ShelfLayout& layout) {
    const auto& shelves = layout.shelves;
    if (shelves.empty()) return;
    const double g = layout.gap;
    double left = kInfinity, right = -kInfinity;
    for (const Shelf& s : shelves)
      for (const ShelfColumn& c : s.columns) {
        left = std::min(left, c.left);
        right = std::max(right, c.right);
      }
    // Horizontal channels above, between and below the shelves; the outer
    // ones have room on one side only.
    std::vector<int> across;
    across.push_back(add_line(true, shelves.front().top - g / 2, g, -1));
    for (std::size_t s = 1; s < shelves.size(); ++s) {
      across.push_back(add_line(true, (shelves[s - 1].bottom + shelves[s].top) / 2, shelves[s].top - shelves[s - 1].bottom));
      lines.back().across_of = static_cast<int>(s);
    }
    across.push_back(add_line(true, shelves.back().bottom + g / 2, g, +1));
    const int outer_left = add_line(false, left - g / 2, g, -1);
    const int outer_right = add_line(false, right + g / 2, g, +1);
    for (int h : across) {
      node_at(h, outer_left);
      node_at(h, outer_right);
    }
    for (std::size_t s = 0; s < shelves.size(); ++s)
      build_shelf(shelves[s], static_cast<int>(s), across[s], across[s + 1], outer_left, outer_right, g);
    link();
  }

  // The vertical channels of one shelf, the passages of its columns, and
  // the faces of its boxes.
  void build_shelf(const Shelf& shelf, int index, int above, int below, int outer_left, int outer_right, double g) {
    const auto& cols = shelf.columns;
    std::vector<int> downs;
    for (std::size_t c = 0; c <= cols.size(); ++c) {
      double x = c == 0 ? cols[0].left - g / 2
                 : c == cols.size() ? cols.back().right + g / 2
                                    : (cols[c - 1].right + cols[c].left) / 2;
      double room = c == 0 || c == cols.size() ? g : cols[c].left - cols[c - 1].right;
      int v;
      if (std::abs(x - lines[outer_left].at) < kSame) v = outer_left;
      else if (std::abs(x - lines[outer_right].at) < kSame) v = outer_right;
      else v = add_line(false, x, room);
      if (c > 0 && c < cols.size()) lines[static_cast<std::size_t>(v)].column_of = index;
      node_at(above, v);
      node_at(below, v);
      downs.push_back(v);
    }
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const auto& stack = cols[c].boxes;
      std::vector<int> passages;
      for (std::size_t k = 0; k + 1 < stack.size(); ++k) {
        double top = stack[k].box.max_y, bottom = stack[k + 1].box.min_y;
        passages.push_back(add_line(true, (top + bottom) / 2, bottom - top));
      }
      int under = below;
      if (!stack.empty() && shelf.bottom - stack.back().box.max_y >= g) {
        under = add_line(true, stack.back().box.max_y + g / 2, g);
        passages.push_back(under);
      }
      for (int p : passages) {
        node_at(p, downs[c]);
        node_at(p, downs[c + 1]);
      }
      for (std::size_t k = 0; k < stack.size(); ++k) {
        const Aabb& b = stack[k].box;
        BoxFaces f;
        f.box = b;
        const double x_lo = b.min_x + kPortInset, x_hi = b.max_x - kPortInset;
        const double y_lo = b.min_y + kPortInset, y_hi = b.max_y - kPortInset;
        f.faces[kWest] = face(downs[c], y_lo, y_hi, b.min_x, kWest);
        f.faces[kEast] = face(downs[c + 1], y_lo, y_hi, b.max_x, kEast);
        f.faces[kNorth] = face(k == 0 ? above : passages[k - 1], x_lo, x_hi, b.min_y, kNorth);
        f.faces[kSouth] = face(k + 1 < stack.size() ? passages[k] : under, x_lo, x_hi, b.max_y, kSouth);
        boxes.emplace(stack[k].id, f);
      }
    }
  }

  // Joins the neighbouring nodes of every line.
  void link() {
    for (Line& l : lines) {
      std::sort(l.nodes.begin(), l.nodes.end(),
                [&](int a, int b) { return along(nodes[a], l) < along(nodes[b], l); });
      for (std::size_t i = 0; i + 1 < l.nodes.size(); ++i) {
        int a = l.nodes[i], b = l.nodes[i + 1];
        nodes[a].next[l.horizontal ? kEast : kSouth] = b;
        nodes[b].next[l.horizontal ? kWest : kNorth] = a;
      }
    }
  }

  std::map<std::pair<int, int>, int> node_of_;
};

// ---- one route through the graph ----

// A stretch of a route along one line.
struct Run {
  int line = -1;
  double from = 0, to = 0;  // along the line, in the order the route runs
  // Where the route comes from at `from` and goes to at `to`, as a side of
  // the line: -1 towards the smaller coordinate across it, +1 towards the
  // larger, 0 straight on into a box.
  int from_side = 0, to_side = 0;
  double track = 0;  // the coordinate across the line, once tracks are set
};

// One end of a route at a box side.
struct End {
  std::string_view box;
  int side = kNorth;    // which face
  double at = 0;        // the port's coordinate along the face's line
  bool straight = false;  // the route leaves along the leg's line (port must sit on the track)
};

struct Route {
  End from, to;
  std::vector<Run> runs;
  bool direct = false;  // straight across one channel, no runs
};

struct Candidate {
  int node;
  double cost;
  int heading;
  double at;  // the port's coordinate along the face line
};

double clamp(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// Nodes of the face's line where a route may enter or leave the channel in
// front of the side: those within the side's reach and the nearest one
// beyond each end.
std::vector<int> reach_of(const Graph& g, const Face& f) {
  const Line& l = g.lines[f.line];
  std::vector<int> out;
  int before = -1, after = -1;
  for (int n : l.nodes) {
    double t = along(g.nodes[n], l);
    if (t < f.lo - kSame) before = n;
    else if (t > f.hi + kSame) {
      if (after < 0) after = n;
    } else {
      out.push_back(n);
    }
  }
  if (before >= 0) out.push_back(before);
  if (after >= 0) out.push_back(after);
  return out;
}

// The coordinate along a face's line of the point a route wants to be
// across from: its end inside the box.
double wish_on(const Graph& g, const Face& f, Point near) {
  const Line& l = g.lines[f.line];
  return clamp(l.horizontal ? near.first : near.second, f.lo, f.hi);
}

// The ways from a side into the graph: the state reached and its cost. The
// port sits across from `wish` along the side; the route runs along the
// channel in front of the side to the node.
std::vector<Candidate> leaving(const Graph& g, const Face& f, double wish) {
  std::vector<Candidate> out;
  const Line& l = g.lines[f.line];
  const double leg = std::abs(l.at - f.side_at);
  for (int n : reach_of(g, f)) {
    double t = along(g.nodes[n], l);
    double at = std::abs(t - wish) < kSame ? t : wish;
    if (std::abs(t - at) < kSame) {
      out.push_back({n, leg, f.out, t});
    } else {
      int heading = l.horizontal ? (t > at ? kEast : kWest) : (t > at ? kSouth : kNorth);
      out.push_back({n, leg + std::abs(t - at) + kBendCost, heading, at});
    }
  }
  return out;
}

class Planner {
 public:
  explicit Planner(const Graph& g) : g_(g), crowd_(g.nodes.size() * 4, 0) {}

  std::optional<Route> plan(const Wanted& w) {
    auto fa = g_.boxes.find(w.from), fb = g_.boxes.find(w.to);
    if (fa == g_.boxes.end() || fb == g_.boxes.end() || w.from == w.to) return std::nullopt;
    if (auto direct = straight_across(fa->second, fb->second, w.from, w.to)) return direct;
    return search(fa->second, fb->second, w);
  }

 private:
  // Two sides facing each other across one channel: a straight route in
  // the middle of their common reach.
  std::optional<Route> straight_across(const BoxFaces& a, const BoxFaces& b, std::string_view from,
                                       std::string_view to) const {
    for (int sa = 0; sa < 4; ++sa) {
      const Face& fa = a.faces[sa];
      const Face& fb = b.faces[opposite(sa)];
      if (fa.line < 0 || fa.line != fb.line) continue;
      double lo = std::max(fa.lo, fb.lo), hi = std::min(fa.hi, fb.hi);
      if (hi < lo) continue;
      Route r;
      r.direct = true;
      r.from = {from, sa, (lo + hi) / 2, true};
      r.to = {to, opposite(sa), (lo + hi) / 2, true};
      return r;
    }
    return std::nullopt;
  }

  std::optional<Route> search(const BoxFaces& a, const BoxFaces& b, const Wanted& w) {
    const std::string_view from = w.from, to = w.to;
    const std::size_t n = g_.nodes.size();
    const std::size_t goal_base = n * 4;
    std::vector<double> cost(goal_base + 4, kInfinity);
    std::vector<std::size_t> before(goal_base + 4, SIZE_MAX);
    std::vector<double> start_at(goal_base, 0), end_at(4, 0);
    std::vector<int> start_side(goal_base, -1);
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (int side = 0; side < 4; ++side) {
      if (a.faces[side].line < 0) continue;
      for (const Candidate& c : leaving(g_, a.faces[side], wish_on(g_, a.faces[side], w.from_near))) {
        std::size_t s = static_cast<std::size_t>(c.node) * 4 + static_cast<std::size_t>(c.heading);
        if (c.cost < cost[s]) {
          cost[s] = c.cost;
          start_at[s] = c.at;
          start_side[s] = side;
          queue.emplace(c.cost, s);
        }
      }
    }
    // The entries into the target: per node, the faces it serves.
    std::unordered_map<int, std::vector<int>> entry_faces;
    for (int side = 0; side < 4; ++side) {
      if (b.faces[side].line < 0) continue;
      for (int node : reach_of(g_, b.faces[side])) entry_faces[node].push_back(side);
    }
    std::size_t goal = SIZE_MAX;
    while (!queue.empty()) {
      auto [c, s] = queue.top();
      queue.pop();
      if (c > cost[s]) continue;
      if (s >= goal_base) {
        goal = s;
        break;
      }
      const int node = static_cast<int>(s / 4), heading = static_cast<int>(s % 4);
      if (auto it = entry_faces.find(node); it != entry_faces.end())
        for (int side : it->second)
          arrive(b.faces[side], wish_on(g_, b.faces[side], w.to_near), node, heading, c, s, goal_base + side, cost,
                 before, end_at, queue);
      for (int d = 0; d < 4; ++d) {
        if (d == opposite(heading)) continue;
        int next = g_.nodes[node].next[d];
        if (next < 0) continue;
        double step = std::abs(g_.nodes[next].x - g_.nodes[node].x) + std::abs(g_.nodes[next].y - g_.nodes[node].y);
        double nc = c + step + kCrowdCost * crowd_[static_cast<std::size_t>(node) * 4 + d] + (d == heading ? 0 : kBendCost);
        std::size_t ns = static_cast<std::size_t>(next) * 4 + static_cast<std::size_t>(d);
        if (nc < cost[ns]) {
          cost[ns] = nc;
          before[ns] = s;
          queue.emplace(nc, ns);
        }
      }
    }
    if (goal == SIZE_MAX) return std::nullopt;
    std::vector<std::size_t> states;
    for (std::size_t s = before[goal]; s != SIZE_MAX; s = before[s]) states.push_back(s);
    std::reverse(states.begin(), states.end());
    const int side_b = static_cast<int>(goal - goal_base);
    Route r;
    r.from = {from, start_side[states.front()], start_at[states.front()], false};
    r.to = {to, side_b, end_at[static_cast<std::size_t>(side_b)], false};
    r.runs = runs_of(states, a.faces[r.from.side], b.faces[side_b], r);
    for (std::size_t i = 1; i < states.size(); ++i) {
      int prev = static_cast<int>(states[i - 1] / 4), d = static_cast<int>(states[i] % 4);
      ++crowd_[static_cast<std::size_t>(prev) * 4 + d];
      ++crowd_[static_cast<std::size_t>(states[i] / 4) * 4 + opposite(d)];
    }
    return r;
  }

  // The cost of ending at the target's face from a node reached with a
  // heading.
  template <typename Queue>
  void arrive(const Face& f, double wish, int node, int heading, double c, std::size_t s, std::size_t goal,
              std::vector<double>& cost, std::vector<std::size_t>& before, std::vector<double>& end_at,
              Queue& queue) const {
    const Line& l = g_.lines[f.line];
    const double t = along(g_.nodes[node], l);
    const double at = std::abs(t - wish) < kSame ? t : wish;
    const int in = opposite(f.out);
    double extra = std::abs(l.at - f.side_at);
    if (std::abs(t - at) < kSame) {
      if (heading == f.out) return;  // would turn back
      extra += heading == in ? 0 : kBendCost;
    } else {
      int d = l.horizontal ? (at > t ? kEast : kWest) : (at > t ? kSouth : kNorth);
      if (heading == opposite(d)) return;
      extra += std::abs(t - at) + (heading == d ? 0 : kBendCost) + kBendCost;
    }
    if (c + extra < cost[goal]) {
      cost[goal] = c + extra;
      before[goal] = s;
      end_at[goal % 4] = at;
      queue.emplace(c + extra, goal);
    }
  }

  // The route's stretches, one per straight run along a line, and how its
  // ends meet the two sides.
  std::vector<Run> runs_of(const std::vector<std::size_t>& states, const Face& fa, const Face& fb, Route& r) const {
    std::vector<Run> runs;
    const auto extend = [&](int line, double from, double to) {
      if (!runs.empty() && runs.back().line == line && (runs.back().to - runs.back().from) * (to - from) >= 0) {
        runs.back().to = to;
        return;
      }
      Run run;
      run.line = line;
      run.from = from;
      run.to = to;
      runs.push_back(run);
    };
    const Line& la = g_.lines[fa.line];
    const std::size_t first = states.front() / 4;
    // Out of the side along the face's line to the first node, unless the
    // leg reaches that node straight.
    if (static_cast<int>(states.front() % 4) != fa.out) extend(fa.line, r.from.at, along(g_.nodes[first], la));
    for (std::size_t i = 1; i < states.size(); ++i) {
      const int d = static_cast<int>(states[i] % 4);
      const std::size_t p = states[i - 1] / 4, q = states[i] / 4;
      const int line = line_at(p, d);
      const Line& l = g_.lines[line];
      extend(line, along(g_.nodes[p], l), along(g_.nodes[q], l));
    }
    const Line& lb = g_.lines[fb.line];
    const std::size_t last = states.back() / 4;
    if (std::abs(along(g_.nodes[last], lb) - r.to.at) >= kSame) extend(fb.line, along(g_.nodes[last], lb), r.to.at);
    // A leg in line with the first or last run runs on that run's track.
    const bool leg_a_across = la.horizontal;  // a leg crosses the face's line
    r.from.straight = !runs.empty() && g_.lines[runs.front().line].horizontal != leg_a_across;
    r.to.straight = !runs.empty() && g_.lines[runs.back().line].horizontal != lb.horizontal;
    set_turns(runs, fa, fb, r);
    return runs;
  }

  // Where each run comes from and goes to at its ends, as a side of its
  // line; 0 where the neighbour runs straight on in line with it.
  void set_turns(std::vector<Run>& runs, const Face& fa, const Face& fb, const Route& r) const {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Line& l = g_.lines[runs[i].line];
      if (i > 0) runs[i].from_side = runs[i - 1].from < l.at ? -1 : +1;
      else runs[i].from_side = r.from.straight ? 0 : (fa.side_at < l.at ? -1 : +1);
      if (i + 1 < runs.size()) runs[i].to_side = runs[i + 1].to < l.at ? -1 : +1;
      else runs[i].to_side = r.to.straight ? 0 : (fb.side_at < l.at ? -1 : +1);
    }
  }

  int line_at(std::size_t node, int dir) const { return line_of_[node][moves_along_x(dir) ? 0 : 1]; }

 public:
  // The horizontal and vertical line of every node.
  void index_lines() {
    line_of_.assign(g_.nodes.size(), {-1, -1});
    for (std::size_t l = 0; l < g_.lines.size(); ++l)
      for (int n : g_.lines[l].nodes) line_of_[static_cast<std::size_t>(n)][g_.lines[l].horizontal ? 0 : 1] = static_cast<int>(l);
  }

 private:
  const Graph& g_;
  std::vector<int> crowd_;  // routes per stretch: node * 4 + direction
  std::vector<std::array<int, 2>> line_of_;
};

// ---- tracks ----

struct Placed {
  std::size_t route;
  std::size_t run;
};

// The tracks of one line: groups from the smaller side across to the
// larger: runs returning to the smaller side (shortest nearest it), runs
// coming from the larger side and leaving to the smaller, the reverse, and
// runs returning to the larger side (shortest nearest it). A run shares a
// track with runs whose stretches it does not overlap.
class TrackPlan {
 public:
  void add(std::size_t route, std::size_t run, const Run& r) {
    int a = r.from < r.to ? r.from_side : r.to_side;  // at the smaller end along the line
    int b = r.from < r.to ? r.to_side : r.from_side;
    if (a == 0) a = b;
    if (b == 0) b = a;
    Item item{route, run, std::min(r.from, r.to), std::max(r.from, r.to)};
    if (a <= 0 && b <= 0) near_small_.push_back(item);
    else if (a >= 0 && b >= 0) near_large_.push_back(item);
    else if (a > 0) rising_.push_back(item);  // from the larger side at its start, to the smaller at its end
    else falling_.push_back(item);
  }

  // Track numbers from the smaller side, per placed run; returns the number
  // of tracks.
  std::size_t assign(std::vector<std::pair<Placed, std::size_t>>& out, double pad) {
    auto by_length = [](const Item& x, const Item& y) {
      double lx = x.hi - x.lo, ly = y.hi - y.lo;
      return lx != ly ? lx < ly : x.lo < y.lo;
    };
    auto by_start = [](const Item& x, const Item& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; };
    std::sort(near_small_.begin(), near_small_.end(), by_length);
    std::sort(rising_.begin(), rising_.end(), by_start);
    std::sort(falling_.begin(), falling_.end(), by_start);
    std::sort(near_large_.begin(), near_large_.end(), by_length);
    std::vector<std::vector<const Item*>> g1 = fill(near_small_, pad), g2 = fill(rising_, pad),
                                          g3 = fill(falling_, pad), g4 = fill(near_large_, pad);
    std::reverse(g3.begin(), g3.end());
    std::reverse(g4.begin(), g4.end());
    std::size_t track = 0;
    for (auto* group : {&g1, &g2, &g3, &g4})
      for (const auto& items : *group) {
        for (const Item* item : items) out.push_back({{item->route, item->run}, track});
        ++track;
      }
    return track;
  }

 private:
  struct Item {
    std::size_t route, run;
    double lo, hi;
  };

  // First fit: each item on the first track whose items it does not
  // overlap (stretches padded by `pad`).
  static std::vector<std::vector<const Item*>> fill(const std::vector<Item>& items, double pad) {
    std::vector<std::vector<const Item*>> tracks;
    for (const Item& item : items) {
      bool placed = false;
      for (auto& track : tracks) {
        bool free = std::all_of(track.begin(), track.end(), [&](const Item* other) {
          return item.hi + pad < other->lo || other->hi + pad < item.lo;
        });
        if (!free) continue;
        track.push_back(&item);
        placed = true;
        break;
      }
      if (!placed) tracks.push_back({&item});
    }
    return tracks;
  }

  std::vector<Item> near_small_, rising_, falling_, near_large_;
};

// Sets every run's track; returns the gaps the channels need.
ChannelNeeds set_tracks(const Graph& g, std::vector<Route>& routes, std::size_t shelves) {
  std::vector<TrackPlan> plans(g.lines.size());
  for (std::size_t r = 0; r < routes.size(); ++r)
    for (std::size_t k = 0; k < routes[r].runs.size(); ++k) plans[static_cast<std::size_t>(routes[r].runs[k].line)].add(r, k, routes[r].runs[k]);
  ChannelNeeds needs;
  needs.across.assign(shelves, 0.0);
  needs.columns.assign(shelves, 0.0);
  for (std::size_t l = 0; l < g.lines.size(); ++l) {
    std::vector<std::pair<Placed, std::size_t>> placed;
    const std::size_t tracks = plans[l].assign(placed, kTrackSpacing);
    if (tracks == 0) continue;
    const Line& line = g.lines[l];
    // Tracks as far apart as the channel allows, up to kTrackSpacing; a
    // channel too narrow even for kTightTracks asks for a wider gap.
    const double want = static_cast<double>(tracks - 1) * kTrackSpacing;
    double spacing = kTrackSpacing;
    if (line.grows == 0) {
      const double fits = line.room - 2 * kTrackMargin;
      if (tracks > 1 && want > fits) spacing = std::max(fits, 0.0) / static_cast<double>(tracks - 1);
      const double needed = static_cast<double>(tracks - 1) * kTightTracks + 2 * kTrackMargin;
      if (line.across_of >= 0) {
        double& slot = needs.across[static_cast<std::size_t>(line.across_of)];
        slot = std::max(slot, needed);
      } else if (line.column_of >= 0) {
        double& slot = needs.columns[static_cast<std::size_t>(line.column_of)];
        slot = std::max(slot, needed);
      }
    }
    for (const auto& [at, track] : placed) {
      const double t = static_cast<double>(track);
      double across;
      if (line.grows < 0) across = line.at - (static_cast<double>(tracks - 1) - t) * spacing;
      else if (line.grows > 0) across = line.at + t * spacing;
      else across = line.at + (t - static_cast<double>(tracks - 1) / 2) * spacing;
      routes[at.route].runs[at.run].track = across;
    }
  }
  return needs;
}

// ---- ports and points ----


// Spreads the ports of one side at least `kPortSpacing` apart within its
// reach, each as near its wish as the others allow.
void spread(std::vector<double*>& ats, double lo, double hi) {
  if (ats.size() < 2) return;
  std::stable_sort(ats.begin(), ats.end(), [](const double* a, const double* b) { return *a < *b; });
  const double room = hi - lo;
  const double step = std::min(kPortSpacing, room / static_cast<double>(ats.size() - 1));
  for (std::size_t i = 1; i < ats.size(); ++i) *ats[i] = std::max(*ats[i], *ats[i - 1] + step);
  if (*ats.back() > hi) *ats.back() = hi;
  for (std::size_t i = ats.size() - 1; i-- > 0;) *ats[i] = std::min(*ats[i], *ats[i + 1] - step);
  if (*ats.front() < lo) {
    *ats.front() = lo;
    for (std::size_t i = 1; i < ats.size(); ++i) *ats[i] = std::max(*ats[i], *ats[i - 1] + step);
  }
}

// A port on the face's side at `at` along it.
Port port_at(const BoxFaces& f, int side, double at, std::string_view box, std::size_t number) {
  Port p;
  p.id = std::string(box) + ":ch:" + std::to_string(number);
  p.node_id = std::string(box);
  p.side = static_cast<PortSide>(side);
  p.slot = static_cast<std::uint32_t>(number);
  if (side == kNorth || side == kSouth) {
    p.x = at;
    p.y = side == kNorth ? f.box.min_y : f.box.max_y;
  } else {
    p.x = side == kWest ? f.box.min_x : f.box.max_x;
    p.y = at;
  }
  return p;
}

// The route's points: from the source port along its leg, along every run
// on its track, along the target's leg to its port. Where two pieces meet
// at a right angle their corner is where the tracks cross; a leg in line
// with its run lies on the run's track.
std::vector<Point> points_of(const Graph& g, const Route& r, const Port& from, const Port& to) {
  struct Piece {
    bool horizontal;
    double track;  // y of a horizontal piece, x of a vertical one
  };
  std::vector<Piece> pieces;
  const bool from_horizontal = from.side == PortSide::East || from.side == PortSide::West;
  const bool to_horizontal = to.side == PortSide::East || to.side == PortSide::West;
  pieces.push_back({from_horizontal, from_horizontal ? from.y : from.x});
  for (const Run& run : r.runs) pieces.push_back({g.lines[run.line].horizontal, run.track});
  pieces.push_back({to_horizontal, to_horizontal ? to.y : to.x});
  std::vector<Point> pts{{from.x, from.y}};
  if (r.direct) {
    // Straight across, or with a step halfway when the two ports were
    // spread apart.
    if (from_horizontal && std::abs(from.y - to.y) >= kSame) {
      const double mid = (from.x + to.x) / 2;
      pts.push_back({mid, from.y});
      pts.push_back({mid, to.y});
    } else if (!from_horizontal && std::abs(from.x - to.x) >= kSame) {
      const double mid = (from.y + to.y) / 2;
      pts.push_back({from.x, mid});
      pts.push_back({to.x, mid});
    }
    pts.push_back({to.x, to.y});
    return pts;
  }
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const Piece& a = pieces[i];
    const Piece& b = pieces[i + 1];
    if (a.horizontal != b.horizontal) {
      pts.push_back(a.horizontal ? Point{b.track, a.track} : Point{a.track, b.track});
    }
  }
  pts.push_back({to.x, to.y});
  return pts;
}

}  // namespace

bool ChannelNeeds::beyond(const ChannelNeeds& granted) const {
  const auto exceeds = [](const std::vector<double>& wanted, const std::vector<double>& have) {
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (wanted[i] > (i < have.size() ? have[i] : 0.0) + 1) return true;
    return false;
  };
  return exceeds(across, granted.across) || exceeds(columns, granted.columns);
}

void ChannelNeeds::grow_to(const ChannelNeeds& more) {
  const auto grow = [](std::vector<double>& mine, const std::vector<double>& theirs) {
    if (mine.size() < theirs.size()) mine.resize(theirs.size(), 0.0);
    for (std::size_t i = 0; i < theirs.size(); ++i) mine[i] = std::max(mine[i], theirs[i]);
  };
  grow(across, more.across);
  grow(columns, more.columns);
}

ChannelNeeds ChannelNeeds::scaled(double factor) const {
  ChannelNeeds out = *this;
  for (double& v : out.across) v *= factor;
  for (double& v : out.columns) v *= factor;
  return out;
}

Plans plan_routes(const ShelfLayout& layout, std::span<const Wanted> wanted) {
  Plans out;
  out.routes.resize(wanted.size());
  const Graph g(layout);
  Planner planner(g);
  planner.index_lines();
  std::vector<Route> routes;
  std::vector<std::size_t> wanted_of;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (auto r = planner.plan(wanted[i])) {
      routes.push_back(std::move(*r));
      wanted_of.push_back(i);
    }
  }
  out.needs = set_tracks(g, routes, layout.shelves.size());

  // A leg that runs straight on into a channel sits on its run's track;
  // the other ports spread along their sides.
  std::map<std::pair<std::string_view, int>, std::vector<double*>> sides;
  for (Route& r : routes) {
    if (!r.direct && r.from.straight && !r.runs.empty()) r.from.at = r.runs.front().track;
    if (!r.direct && r.to.straight && !r.runs.empty()) r.to.at = r.runs.back().track;
    sides[{r.from.box, r.from.side}].push_back(&r.from.at);
    sides[{r.to.box, r.to.side}].push_back(&r.to.at);
  }
  for (auto& [key, ats] : sides) {
    const Face& f = g.boxes.at(key.first).faces[key.second];
    spread(ats, f.lo, f.hi);
  }
  for (Route& r : routes) {
    if (r.direct || r.runs.empty()) continue;
    if (r.from.straight) r.runs.front().track = r.from.at;
    if (r.to.straight) r.runs.back().track = r.to.at;
  }
  std::unordered_map<std::string_view, std::size_t> numbers;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    Route& r = routes[k];
    const BoxFaces& fa = g.boxes.at(r.from.box);
    const BoxFaces& fb = g.boxes.at(r.to.box);
    Port from = port_at(fa, r.from.side, r.from.at, r.from.box, numbers[r.from.box]++);
    Port to = port_at(fb, r.to.side, r.to.at, r.to.box, numbers[r.to.box]++);
    std::vector<Point> pts = points_of(g, r, from, to);
    out.routes[wanted_of[k]] = Planned{std::move(from), std::move(to), std::move(pts)};
  }
  return out;
}

}  // namespace borvane::scene::channels
