#include "scene/arrange/minla.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>

namespace borvane::scene::minla {

namespace {

constexpr double kCrossingCost = 3;
constexpr double kFullPull = 2;
constexpr double kDirectedPull = 2.5;
constexpr double kTolerance = 1e-9;
constexpr std::size_t kExhaustiveLimit = 10;
constexpr std::size_t kPassesPerItem = 4;

// A link between two items (the pairs i < j with a positive weight).
struct Arc {
  std::size_t a;
  std::size_t b;
  double w;
};

std::vector<Arc> arcs_of(const Weights& w) {
  std::vector<Arc> arcs;
  for (std::size_t i = 0; i < w.n; ++i)
    for (std::size_t j = i + 1; j < w.n; ++j)
      if (w.at(i, j) > 0) arcs.push_back({i, j, w.at(i, j)});
  return arcs;
}

// Whether the spans (a, b) and (c, d), each given with its ends in any
// order, interleave. Spans sharing an end do not.
bool spans_cross(std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
  if (a > b) std::swap(a, b);
  if (c > d) std::swap(c, d);
  return (a < c && c < b && b < d) || (c < a && a < d && d < b);
}

std::vector<std::size_t> positions_of(std::span<const std::size_t> order) {
  std::vector<std::size_t> pos(order.size());
  for (std::size_t place = 0; place < order.size(); ++place) pos[order[place]] = place;
  return pos;
}

bool labels_less(std::span<const std::size_t> a, std::span<const std::size_t> b, std::span<const std::string> labels) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](std::size_t x, std::size_t y) { return labels[x] < labels[y]; });
}

// The pull of the outside on one item at one place; the two cost variants
// differ only in this term.
using Pull = std::function<double(std::size_t item, std::size_t place)>;

Pull full_pull(std::size_t n, std::span<const double> ext) {
  return [n, ext](std::size_t item, std::size_t place) {
    return kFullPull * ext[item] * static_cast<double>(std::min(place, n - 1 - place));
  };
}

Pull directed_pull(std::size_t n, std::span<const double> left, std::span<const double> right) {
  return [n, left, right](std::size_t item, std::size_t place) {
    return kDirectedPull * (left[item] * static_cast<double>(place) + right[item] * static_cast<double>(n - 1 - place));
  };
}

// ---- the exhaustive search: branch and bound in label order ----
//
// With the items tried in ascending label order at every place, the orders
// are visited in ascending label sequence, so the first order reaching the
// lowest cost is the one the tie rule picks; a branch whose lower bound
// cannot beat the best so far is cut. Costs are sums of products of the
// weights with small integers, so for whole-number weights (all the layout
// produces) they are exact and the result equals that of the full
// enumeration.
//
// The cost of a placement is kept up as items are placed: a new link from
// place k back to place p crosses exactly the placed links that span p
// strictly (k lies beyond every placed item), so a count per place of the
// links spanning it gives the new crossings at once.
class BranchAndBound {
 public:
  BranchAndBound(std::size_t n, const Weights& w, const Pull& pull, std::span<const std::string> labels, double limit)
      : n_(n), pull_(pull), limit_(limit), pos_(n, kUnplaced), order_(n), links_(n), to_placed_(n, 0.0),
        placed_at_(n, 0.0), spanning_(n, 0) {
    for (const Arc& arc : arcs_of(w)) {
      links_[arc.a].push_back({arc.b, arc.w});
      links_[arc.b].push_back({arc.a, arc.w});
    }
    by_label_.resize(n);
    std::iota(by_label_.begin(), by_label_.end(), std::size_t{0});
    std::stable_sort(by_label_.begin(), by_label_.end(),
                     [&](std::size_t a, std::size_t b) { return labels[a] < labels[b]; });
    count_complete_fours(w);
    unplaced_ = (std::size_t{1} << n) - 1;
    least_future_costs(w);
  }

  Order run() {
    search(0, 0.0);
    return best_;
  }

 private:
  static constexpr std::size_t kUnplaced = std::numeric_limits<std::size_t>::max();

  struct Link {
    std::size_t other;
    double w;
  };

  // The least that the places after a set of placed items can cost in
  // link lengths and pulls, whatever the order inside the set: the lengths
  // counted gap by gap (every link spanning a gap adds its weight there),
  // so that the cost after a set depends on the set alone, and the best
  // completion of every set is found by going through the sets from the
  // full one down.
  void least_future_costs(const Weights& w) {
    const std::size_t sets = std::size_t{1} << n_;
    std::vector<double> cut(sets, 0.0);  // weight of the links leaving the set
    for (std::size_t a = 0; a < n_; ++a)
      for (std::size_t b = a + 1; b < n_; ++b) {
        const double weight = w.at(a, b);
        if (!(weight > 0)) continue;
        for (std::size_t set = 0; set < sets; ++set)
          if (((set >> a) & 1) != ((set >> b) & 1)) cut[set] += weight;
      }
    future_.assign(sets, 0.0);
    const std::size_t full = sets - 1;
    for (std::size_t set = full; set-- > 0;) {
      const std::size_t place = static_cast<std::size_t>(__builtin_popcountll(set));
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t item = 0; item < n_; ++item) {
        if ((set >> item) & 1) continue;
        const std::size_t next = set | (std::size_t{1} << item);
        best = std::min(best, pull_(item, place) + (next == full ? 0.0 : cut[next]) + future_[next]);
      }
      future_[set] = best;
    }
  }

  // Four items linked all with all cross once in every order (of the
  // three ways to pair them, one always interleaves). Per set of items, the
  // number of such fours among them: crossings their links must add.
  void count_complete_fours(const Weights& w) {
    const auto linked = [&](std::size_t a, std::size_t b) { return w.at(std::min(a, b), std::max(a, b)) > 0; };
    std::vector<std::size_t> fours;
    for (std::size_t a = 0; a < n_; ++a)
      for (std::size_t b = a + 1; b < n_; ++b)
        for (std::size_t c = b + 1; c < n_; ++c)
          for (std::size_t d = c + 1; d < n_; ++d)
            if (linked(a, b) && linked(a, c) && linked(a, d) && linked(b, c) && linked(b, d) && linked(c, d))
              fours.push_back((std::size_t{1} << a) | (std::size_t{1} << b) | (std::size_t{1} << c) | (std::size_t{1} << d));
    fours_within_.assign(std::size_t{1} << n_, 0);
    if (fours.empty()) return;
    for (std::size_t set = 0; set < fours_within_.size(); ++set)
      for (std::size_t four : fours)
        if ((set & four) == four) ++fours_within_[set];
  }

  // The exact cost of placing `item` at place k given the items at 0..k-1:
  // its links to them, the crossings its links add, and its pull.
  double placement_cost(std::size_t item, std::size_t k) const {
    double crossings = 0;
    for (const Link& link : links_[item])
      if (pos_[link.other] != kUnplaced) crossings += static_cast<double>(spanning_[pos_[link.other]]);
    return pull_(item, k) + to_placed_[item] * static_cast<double>(k) - placed_at_[item] + kCrossingCost * crossings;
  }

  void place(std::size_t item, std::size_t k, int sign) {
    for (const Link& link : links_[item]) {
      const std::size_t p = pos_[link.other];
      if (p == kUnplaced) {
        to_placed_[link.other] += sign * link.w;
        placed_at_[link.other] += sign * link.w * static_cast<double>(k);
      } else {
        for (std::size_t q = p + 1; q < k; ++q) spanning_[q] += sign;
      }
    }
  }

  // What the unplaced items cost at least once k items are placed: every
  // link to a placed item its length up to place k, the least the places
  // from k on can cost in lengths and pulls, and a crossing for every four
  // unplaced items linked all with all.
  double remaining_bound(std::size_t k) const {
    double bound = future_[~unplaced_ & ((std::size_t{1} << n_) - 1)];
    for (std::size_t item = 0; item < n_; ++item)
      if (pos_[item] == kUnplaced) bound += to_placed_[item] * static_cast<double>(k) - placed_at_[item];
    return bound + kCrossingCost * fours_within_[unplaced_];
  }

  bool could_win(double bound) const {
    if (best_.empty()) return bound <= limit_ + kTolerance;
    return best_cost_ - bound > kTolerance;
  }

  void search(std::size_t k, double cost) {
    if (k == n_) {
      if (could_win(cost)) {
        best_ = order_;
        best_cost_ = cost;
      }
      return;
    }
    for (std::size_t item : by_label_) {
      if (pos_[item] != kUnplaced) continue;
      double placed = cost + placement_cost(item, k);
      place(item, k, +1);
      pos_[item] = k;
      order_[k] = item;
      unplaced_ &= ~(std::size_t{1} << item);
      if (could_win(placed + remaining_bound(k + 1))) search(k + 1, placed);
      unplaced_ |= std::size_t{1} << item;
      pos_[item] = kUnplaced;
      place(item, k, -1);
    }
  }

  std::size_t n_;
  const Pull& pull_;
  double limit_;  // a cost no order found first may exceed (the best known order's)
  std::vector<std::size_t> pos_;
  Order order_;
  std::vector<std::vector<Link>> links_;
  std::vector<double> to_placed_;  // per unplaced item: weight of its links to placed items
  std::vector<double> placed_at_;  // per unplaced item: those weights times the linked items' places
  std::vector<int> spanning_;      // per place: placed links spanning it strictly
  std::size_t unplaced_ = 0;       // the unplaced items as a bit set
  std::vector<std::uint32_t> fours_within_;  // per bit set of items: complete fours among them
  std::vector<std::size_t> by_label_;
  std::vector<double> future_;  // per set of placed items: the least the later places can cost
  Order best_;
  double best_cost_ = 0;
};

// ---- the swap search: cost changes from the two moved items only ----

class SwapSearch {
 public:
  SwapSearch(std::size_t n, const Weights& w, const Pull& pull)
      : n_(n), w_(w), pull_(pull), arcs_(arcs_of(w)), arcs_of_item_(n), order_(n), pos_(n) {
    for (std::size_t k = 0; k < arcs_.size(); ++k) {
      arcs_of_item_[arcs_[k].a].push_back(k);
      arcs_of_item_[arcs_[k].b].push_back(k);
    }
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::iota(pos_.begin(), pos_.end(), std::size_t{0});
  }

  Order run(double start_cost) {
    double best = start_cost;
    std::size_t passes = 0;
    bool kept = true;
    while (kept && passes < kPassesPerItem * n_) {
      kept = false;
      ++passes;
      for (std::size_t i = 0; i < n_; ++i)
        for (std::size_t j = i + 1; j < n_; ++j) {
          std::size_t u = order_[i], v = order_[j];
          double before = contribution(u, v);
          swap_places(i, j);
          double candidate = best - before + contribution(u, v);
          if (best - candidate > kTolerance) {
            best = candidate;
            kept = true;
          } else {
            swap_places(i, j);
          }
        }
    }
    return order_;
  }

 private:
  double weight(std::size_t a, std::size_t b) const { return a < b ? w_.at(a, b) : w_.at(b, a); }
  static double distance(std::size_t a, std::size_t b) { return static_cast<double>(a > b ? a - b : b - a); }

  void swap_places(std::size_t i, std::size_t j) {
    std::swap(order_[i], order_[j]);
    pos_[order_[i]] = i;
    pos_[order_[j]] = j;
  }

  bool touches(const Arc& arc, std::size_t u, std::size_t v) const {
    return arc.a == u || arc.a == v || arc.b == u || arc.b == v;
  }

  // Every cost term that depends on the places of u or v.
  double contribution(std::size_t u, std::size_t v) const {
    double cost = pull_(u, pos_[u]) + pull_(v, pos_[v]);
    for (std::size_t k = 0; k < n_; ++k) {
      if (k == u || k == v) continue;
      cost += weight(u, k) * distance(pos_[u], pos_[k]) + weight(v, k) * distance(pos_[v], pos_[k]);
    }
    cost += weight(u, v) * distance(pos_[u], pos_[v]);
    for (std::size_t item : {u, v}) {
      for (std::size_t index : arcs_of_item_[item]) {
        const Arc& arc = arcs_[index];
        if (item == v && (arc.a == u || arc.b == u)) continue;  // already counted from u
        for (std::size_t other = 0; other < arcs_.size(); ++other) {
          const Arc& against = arcs_[other];
          // A pair of arcs that both touch u or v is counted once.
          if (touches(against, u, v) && other <= index) continue;
          if (spans_cross(pos_[arc.a], pos_[arc.b], pos_[against.a], pos_[against.b])) cost += kCrossingCost;
        }
      }
    }
    return cost;
  }

  std::size_t n_;
  const Weights& w_;
  const Pull& pull_;
  std::vector<Arc> arcs_;
  std::vector<std::vector<std::size_t>> arcs_of_item_;
  Order order_;
  std::vector<std::size_t> pos_;
};

double pulled_cost(std::span<const std::size_t> order, const Weights& w, const Pull& pull) {
  double cost = arrangement_cost(order, w);
  for (std::size_t place = 0; place < order.size(); ++place) cost += pull(order[place], place);
  return cost;
}

Order best_order(std::size_t n, const Weights& w, const Pull& pull, std::span<const std::string> labels) {
  assert(w.n == n && labels.size() == n);
  if (n == 0) return {};
  if (n == 1) return {0};
  Order identity(n);
  std::iota(identity.begin(), identity.end(), std::size_t{0});
  double identity_cost = pulled_cost(identity, w, pull);
  if (n <= kExhaustiveLimit) {
    // An order the swap search finds quickly caps the costs worth looking
    // at from the start; the search still returns the first order in label
    // sequence of the lowest cost, which costs no more than that cap.
    double cap = std::min(identity_cost, pulled_cost(SwapSearch(n, w, pull).run(identity_cost), w, pull));
    return BranchAndBound(n, w, pull, labels, cap).run();
  }
  return SwapSearch(n, w, pull).run(identity_cost);
}

// ---- the plain searches ----

using CostOf = std::function<double(std::span<const std::size_t>)>;

Order plain_exhaustive(std::size_t n, const CostOf& cost_of, std::span<const std::string> labels) {
  Order order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  Order best = order;
  double best_cost = cost_of(order);
  // Heap's algorithm, iterative form.
  std::vector<std::size_t> c(n, 0);
  std::size_t i = 1;
  while (i < n) {
    if (c[i] < i) {
      std::swap(order[i % 2 == 0 ? 0 : c[i]], order[i]);
      double cost = cost_of(order);
      if (best_cost - cost > kTolerance ||
          (std::abs(cost - best_cost) < kTolerance && labels_less(order, best, labels))) {
        best = order;
        best_cost = cost;
      }
      ++c[i];
      i = 1;
    } else {
      c[i] = 0;
      ++i;
    }
  }
  return best;
}

Order plain_swaps(std::size_t n, const CostOf& cost_of) {
  Order order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  double best = cost_of(order);
  bool kept = true;
  for (std::size_t pass = 0; kept && pass < kPassesPerItem * n; ++pass) {
    kept = false;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        std::swap(order[i], order[j]);
        double cost = cost_of(order);
        if (best - cost > kTolerance) {
          best = cost;
          kept = true;
        } else {
          std::swap(order[i], order[j]);
        }
      }
  }
  return order;
}

Order plain_best_order(std::size_t n, const CostOf& cost_of, std::span<const std::string> labels) {
  if (n == 0) return {};
  if (n == 1) return {0};
  if (n <= kExhaustiveLimit) return plain_exhaustive(n, cost_of, labels);
  return plain_swaps(n, cost_of);
}

}  // namespace

double arrangement_cost(std::span<const std::size_t> order, const Weights& w) {
  std::vector<std::size_t> pos = positions_of(order);
  std::size_t n = order.size();
  double length = 0;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      double weight = w.at(i, j);
      length += weight * static_cast<double>(pos[i] > pos[j] ? pos[i] - pos[j] : pos[j] - pos[i]);
      if (weight > 0) spans.emplace_back(std::min(pos[i], pos[j]), std::max(pos[i], pos[j]));
    }
  std::size_t crossings = 0;
  for (std::size_t a = 0; a < spans.size(); ++a)
    for (std::size_t b = a + 1; b < spans.size(); ++b)
      if (spans_cross(spans[a].first, spans[a].second, spans[b].first, spans[b].second)) ++crossings;
  return length + kCrossingCost * static_cast<double>(crossings);
}

double arrangement_cost_full(std::span<const std::size_t> order, const Weights& w, std::span<const double> ext) {
  std::vector<std::size_t> pos = positions_of(order);
  std::size_t n = order.size();
  double pull = 0;
  for (std::size_t i = 0; i < n; ++i) pull += ext[i] * static_cast<double>(std::min(pos[i], n - 1 - pos[i]));
  return arrangement_cost(order, w) + kFullPull * pull;
}

double arrangement_cost_directed(std::span<const std::size_t> order, const Weights& w, std::span<const double> left,
                                 std::span<const double> right) {
  std::vector<std::size_t> pos = positions_of(order);
  std::size_t n = order.size();
  double pull = 0;
  for (std::size_t i = 0; i < n; ++i)
    pull += left[i] * static_cast<double>(pos[i]) + right[i] * static_cast<double>(n - 1 - pos[i]);
  return arrangement_cost(order, w) + kDirectedPull * pull;
}

Order best_order_full(std::size_t n, const Weights& w, std::span<const double> ext,
                      std::span<const std::string> labels) {
  assert(ext.size() == n);
  return best_order(n, w, full_pull(n, ext), labels);
}

Order best_order_directed(std::size_t n, const Weights& w, std::span<const double> left,
                          std::span<const double> right, std::span<const std::string> labels) {
  assert(left.size() == n && right.size() == n);
  return best_order(n, w, directed_pull(n, left, right), labels);
}

Order plain_best_order_full(std::size_t n, const Weights& w, std::span<const double> ext,
                            std::span<const std::string> labels) {
  return plain_best_order(
      n, [&](std::span<const std::size_t> order) { return arrangement_cost_full(order, w, ext); }, labels);
}

Order plain_best_order_directed(std::size_t n, const Weights& w, std::span<const double> left,
                                std::span<const double> right, std::span<const std::string> labels) {
  return plain_best_order(
      n, [&](std::span<const std::size_t> order) { return arrangement_cost_directed(order, w, left, right); },
      labels);
}

}  // namespace borvane::scene::minla
