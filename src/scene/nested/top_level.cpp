#include "scene/nested/top_level.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace borvane::scene::nested {

namespace {

constexpr double kPersonColumnX = 40;
constexpr double kTopY = 40;
constexpr double kTopGap = 64;
constexpr double kRowStartX = 160;
constexpr double kRowAfterPerson = 104;  // the person column's left edge plus the gap
// A row more than this many times as wide as the top level is tall is
// packed in two dimensions, unless it is no wider than `kShortRow`: a row
// of a few boxes reads at a glance whatever its shape.
constexpr double kWidestRow = 2.5;
constexpr double kShortRow = 3000;
// The packed top level aims at this width to height, a screen's shape.
constexpr double kAimedAspect = 1.4;
constexpr double kAspectWeight = 0.65;
constexpr double kAimedAspects[] = {0.8, 1.0, 1.2, 1.4, 1.7, 2.0, 2.4};
// Boxes within this share of each other's width and height trade places
// without changing the packing's shape.
constexpr double kSimilarSize = 0.2;
constexpr std::size_t kSwapPasses = 8;
constexpr std::size_t kRefinePasses = 16;

bool is_person(const Cell& c) { return c.kind == ElementKind::Person; }

void collect_root(const Cell& cell, std::size_t root, std::unordered_map<std::string_view, std::size_t>& root_of) {
  root_of.emplace(cell.id, root);
  for (const Cell& child : cell.children) collect_root(child, root, root_of);
}

// ---- the row ----

void arrange_row(std::span<Cell> roots) {
  double widest_person = 0;
  bool has_person = false;
  double person_y = kTopY;
  for (Cell& root : roots) {
    if (!is_person(root)) continue;
    has_person = true;
    widest_person = std::max(widest_person, root.w);
    root.x = kPersonColumnX;
    root.y = person_y;
    person_y += root.h + kTopGap;
  }
  double x = has_person ? std::max(kRowStartX, widest_person + kRowAfterPerson) : kRowStartX;
  for (Cell& root : roots) {
    if (is_person(root)) continue;
    root.x = x;
    root.y = kTopY;
    x += root.w + kTopGap;
  }
}

// Whether the arranged top level is more than `kWidestRow` times as wide as
// it is tall, and too long to take in at a glance.
bool too_wide(std::span<const Cell> roots) {
  if (roots.empty()) return false;
  double left = roots[0].x, top = roots[0].y, right = left, bottom = top;
  for (const Cell& c : roots) {
    left = std::min(left, c.x);
    top = std::min(top, c.y);
    right = std::max(right, c.x + c.w);
    bottom = std::max(bottom, c.y + c.h);
  }
  return right - left > kShortRow && right - left > kWidestRow * (bottom - top);
}

// ---- the packed block ----

struct Box {
  double w = 0, h = 0;
};

// Shelves of columns of stacked items, in block coordinates (the block's
// top left at 0, 0).
struct PlanColumn {
  double x = 0, width = 0;
  std::vector<std::size_t> items;  // top to bottom
};
struct PlanShelf {
  double top = 0, height = 0;
  std::vector<PlanColumn> columns;  // left to right
};
struct ShelfPlan {
  std::vector<PlanShelf> shelves;
  std::vector<double> x, y;  // per item
  double width = 0, height = 0;
};

// The order in which items fill the shelves: each next item is the one most
// related to the items placed so far, so related items end up close; items
// related to nothing follow, those with most relationships first.
std::vector<std::size_t> affinity_order(std::span<const std::size_t> items, const TopLevelAffinity& affinity,
                                        std::span<const std::size_t> item_of_root) {
  const std::size_t n = items.size();
  std::vector<double> pull(n, 0), total(n, 0);
  for (std::size_t k = 0; k < n; ++k)
    for (const auto& link : affinity.links(items[k]))
      if (item_of_root[link.other] != SIZE_MAX) total[k] += link.weight;
  std::vector<char> placed(n, 0);
  std::vector<std::size_t> order;
  order.reserve(n);
  while (order.size() < n) {
    std::size_t best = n;
    for (std::size_t k = 0; k < n; ++k) {
      if (placed[k]) continue;
      if (best == n || pull[k] > pull[best] || (pull[k] == pull[best] && pull[k] == 0 && total[k] > total[best]))
        best = k;
    }
    placed[best] = 1;
    order.push_back(best);
    for (const auto& link : affinity.links(items[best])) {
      std::size_t other = item_of_root[link.other];
      if (other != SIZE_MAX && !placed[other]) pull[other] += link.weight;
    }
  }
  return order;
}

// Items [first, last) of the order as columns of stacked items no taller
// than `height`, from x = 0: `gap` apart in a column, `column_gap` between
// columns.
std::vector<PlanColumn> stack_columns(std::span<const Box> boxes, std::span<const std::size_t> order, std::size_t first,
                                      std::size_t last, double height, double gap, double column_gap) {
  std::vector<PlanColumn> columns;
  double column_h = 0, x = 0;
  for (std::size_t k = first; k < last; ++k) {
    const Box& b = boxes[order[k]];
    if (!columns.empty() && column_h + gap + b.h <= height) {
      column_h += gap + b.h;
      columns.back().width = std::max(columns.back().width, b.w);
      columns.back().items.push_back(order[k]);
      continue;
    }
    if (!columns.empty()) x += columns.back().width + column_gap;
    columns.push_back({x, b.w, {order[k]}});
    column_h = b.h;
  }
  return columns;
}

double columns_width(const std::vector<PlanColumn>& columns) {
  return columns.empty() ? 0 : columns.back().x + columns.back().width;
}

// The gap between the columns of shelf s and the gap above it: the common
// gap, or more where the channel there asked for more.
double column_gap(const channels::ChannelNeeds& channels, std::size_t s, double gap) {
  return s < channels.columns.size() ? std::max(gap, channels.columns[s]) : gap;
}
double across_gap(const channels::ChannelNeeds& channels, std::size_t s, double gap) {
  return s < channels.across.size() ? std::max(gap, channels.across[s]) : gap;
}

// Shelves of columns: shelves filled from the order while their columns
// stay within `aimed_width`, the items of each shelf left to right by their
// aimed x (`aim_x`), stacked in columns where they fit under the shelf's
// tallest item.
ShelfPlan pack_shelves(std::span<const Box> boxes, std::span<const std::size_t> order, std::span<const double> aim_x,
                       double aimed_width, double gap, const channels::ChannelNeeds& channels) {
  const std::size_t n = order.size();
  const auto by_aim = [&](std::size_t first, std::size_t last) {
    std::vector<std::size_t> members(order.begin() + static_cast<std::ptrdiff_t>(first),
                                     order.begin() + static_cast<std::ptrdiff_t>(last));
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return aim_x[a] < aim_x[b]; });
    return members;
  };
  ShelfPlan plan;
  std::size_t first = 0;
  double top = 0;
  while (first < n) {
    const std::size_t s = plan.shelves.size();
    if (s > 0) top += across_gap(channels, s, gap);
    const double between = column_gap(channels, s, gap);
    std::size_t last = first + 1;
    double height = boxes[order[first]].h;
    for (std::size_t next = first + 2; next <= n; ++next) {
      double h = std::max(height, boxes[order[next - 1]].h);
      std::vector<std::size_t> members = by_aim(first, next);
      if (columns_width(stack_columns(boxes, members, 0, members.size(), h, gap, between)) > aimed_width) break;
      last = next;
      height = h;
    }
    std::vector<std::size_t> members = by_aim(first, last);
    plan.shelves.push_back({top, height, stack_columns(boxes, members, 0, members.size(), height, gap, between)});
    plan.width = std::max(plan.width, columns_width(plan.shelves.back().columns));
    top += height;
    first = last;
  }
  plan.height = n ? top : 0;
  plan.x.assign(boxes.size(), 0);
  plan.y.assign(boxes.size(), 0);
  for (const PlanShelf& shelf : plan.shelves)
    for (const PlanColumn& c : shelf.columns) {
      double y = shelf.top;
      for (std::size_t item : c.items) {
        plan.x[item] = c.x + (c.width - boxes[item].w) / 2;
        plan.y[item] = y;
        y += boxes[item].h + gap;
      }
    }
  return plan;
}

double shape_score(double width, double height) {
  const double w = std::max(width, 1.0), h = std::max(height, 1.0);
  const double aspect = w / h;
  const double r = std::max(aspect / kAimedAspect, kAimedAspect / aspect);
  return w * h * (1 + kAspectWeight * (r - 1) * (r - 1));
}

// ---- persons ----

// Persons stand in columns at the left of the shelves, in the shelf nearest
// the boxes they relate to: each shelf holds as many as fit under its
// height in each person column.
struct PersonPlan {
  std::size_t columns = 0;  // per shelf
  double width = 0;         // of one column
  std::vector<std::vector<std::size_t>> by_shelf;  // person indices, top to bottom
  bool own_shelf = false;   // no shelf is tall enough: the persons form a shelf of their own above
};

std::size_t shelf_capacity(double shelf_height, double person_height, double gap) {
  return static_cast<std::size_t>(std::max(0.0, (shelf_height + gap) / (person_height + gap)));
}

PersonPlan plan_persons(std::span<const Cell* const> persons, std::span<const double> at, std::span<const char> related,
                        const ShelfPlan& plan, double gap) {
  PersonPlan out;
  if (persons.empty()) return out;
  double tallest = 0;
  for (const Cell* p : persons) {
    out.width = std::max(out.width, p->w);
    tallest = std::max(tallest, p->h);
  }
  const std::size_t shelves = plan.shelves.size();
  std::size_t capacity = 0;
  for (const PlanShelf& s : plan.shelves) capacity += shelf_capacity(s.height, tallest, gap);
  out.by_shelf.resize(std::max<std::size_t>(shelves, 1));
  if (capacity == 0) {
    out.own_shelf = true;
    out.columns = persons.size();
    return out;
  }
  out.columns = (persons.size() + capacity - 1) / capacity;
  std::vector<std::size_t> order(persons.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (related[a] != related[b]) return related[a] != 0;
    return at[a] < at[b];
  });
  std::vector<std::size_t> left(shelves);
  for (std::size_t s = 0; s < shelves; ++s) left[s] = out.columns * shelf_capacity(plan.shelves[s].height, tallest, gap);
  for (std::size_t p : order) {
    // The shelf whose band holds the person's wish, else the nearest one
    // with room.
    std::size_t wish = 0;
    for (std::size_t s = 0; s < shelves; ++s)
      if (at[p] >= plan.shelves[s].top - gap) wish = s;
    for (std::size_t d = 0; d < shelves; ++d) {
      if (wish + d < shelves && left[wish + d] > 0) {
        wish += d;
        break;
      }
      if (d <= wish && left[wish - d] > 0) {
        wish -= d;
        break;
      }
    }
    --left[wish];
    out.by_shelf[wish].push_back(p);
  }
  return out;
}

// ---- improving the order ----

// Swaps items of about the same size when that shortens the weighted
// distance between the centres of related items. Such items trade places
// without changing the packing's shape, so a swap's gain is exact up to the
// small differences of their sizes.
void swap_similar(std::vector<std::size_t>& order, std::vector<double>& aim_x, std::span<const Box> boxes,
                  const ShelfPlan& placed,
                  std::span<const std::size_t> items, const TopLevelAffinity& affinity,
                  std::span<const std::size_t> item_of_root) {
  const std::size_t n = order.size();
  std::vector<double> cx(n), cy(n);
  for (std::size_t k = 0; k < n; ++k) {
    cx[k] = placed.x[k] + boxes[k].w / 2;
    cy[k] = placed.y[k] + boxes[k].h / 2;
  }
  std::vector<std::size_t> slot(n);
  for (std::size_t s = 0; s < n; ++s) slot[order[s]] = s;
  const auto similar = [&](std::size_t a, std::size_t b) {
    return std::abs(boxes[a].w - boxes[b].w) <= kSimilarSize * std::max(boxes[a].w, boxes[b].w) &&
           std::abs(boxes[a].h - boxes[b].h) <= kSimilarSize * std::max(boxes[a].h, boxes[b].h);
  };
  // The weighted distance of item a's links if a stood at (x, y); the link
  // to `skip` is left out (it keeps its length when a and skip trade).
  const auto reach = [&](std::size_t a, double x, double y, std::size_t skip) {
    double sum = 0;
    for (const auto& link : affinity.links(items[a])) {
      std::size_t other = item_of_root[link.other];
      if (other == SIZE_MAX || other == skip) continue;
      sum += link.weight * (std::abs(cx[other] - x) + std::abs(cy[other] - y));
    }
    return sum;
  };
  for (std::size_t pass = 0; pass < kSwapPasses; ++pass) {
    bool improved = false;
    for (std::size_t a = 0; a < n; ++a) {
      if (affinity.links(items[a]).empty()) continue;
      for (std::size_t b = 0; b < n; ++b) {
        if (a == b || !similar(a, b)) continue;
        double before = reach(a, cx[a], cy[a], b) + reach(b, cx[b], cy[b], a);
        double after = reach(a, cx[b], cy[b], b) + reach(b, cx[a], cy[a], a);
        if (!(after < before - 1e-9)) continue;
        std::swap(cx[a], cx[b]);
        std::swap(cy[a], cy[b]);
        std::swap(order[slot[a]], order[slot[b]]);
        std::swap(slot[a], slot[b]);
        std::swap(aim_x[a], aim_x[b]);
        improved = true;
      }
    }
    if (!improved) break;
  }
}

// ---- the packed arrangement ----

class Packer {
 public:
  Packer(std::span<Cell> roots, const TopLevelAffinity& affinity, double gap, const channels::ChannelNeeds& channels)
      : roots_(roots), affinity_(affinity), gap_(gap), channels_(channels), item_of_root_(roots.size(), SIZE_MAX) {
    for (double g : channels.columns) person_gap_ = std::max(person_gap_, g);
    person_gap_ = std::max(person_gap_, gap);
    for (std::size_t i = 0; i < roots.size(); ++i) {
      if (is_person(roots[i])) {
        person_roots_.push_back(i);
        persons_.push_back(&roots[i]);
      } else {
        item_of_root_[i] = items_.size();
        items_.push_back(i);
        boxes_.push_back({roots[i].w, roots[i].h});
      }
    }
  }

  channels::ShelfLayout arrange() {
    std::vector<std::size_t> order = affinity_order(items_, affinity_, item_of_root_);
    std::vector<double> aim_x(items_.size());
    for (std::size_t k = 0; k < order.size(); ++k) aim_x[order[k]] = static_cast<double>(k);
    const double width = aimed_width(order, aim_x);
    ShelfPlan plan = pack_shelves(boxes_, order, aim_x, width, gap_, channels_);
    refine(order, aim_x, plan, width);
    swap_similar(order, aim_x, boxes_, plan, items_, affinity_, item_of_root_);
    plan = pack_shelves(boxes_, order, aim_x, width, gap_, channels_);
    return place(plan, persons_for(plan));
  }

 private:
  // The shelf width whose drawing, person columns included, comes closest
  // to a screen's shape at the least area.
  double aimed_width(std::span<const std::size_t> order, std::span<const double> aim_x) const {
    double area = 0, widest = 0;
    for (const Box& b : boxes_) {
      area += (b.w + gap_) * (b.h + gap_);
      widest = std::max(widest, b.w);
    }
    double best_score = 0, best_width = widest;
    for (double aspect : kAimedAspects) {
      const double aimed = std::max(widest, std::sqrt(area * aspect));
      const ShelfPlan plan = pack_shelves(boxes_, order, aim_x, aimed, gap_, channels_);
      const PersonPlan persons = persons_for(plan);
      const double persons_w = static_cast<double>(persons.columns) * (persons.width + person_gap_);
      double w = plan.width, h = plan.height;
      if (persons.own_shelf) h += persons_height() + gap_;
      else w += persons_w;
      const double score = shape_score(w, h);
      if (best_score == 0 || score < best_score) {
        best_score = score;
        best_width = aimed;
      }
    }
    return best_width;
  }

  // Global placement: every item moves halfway towards the middle of the
  // items and persons it relates to, and the shelves are packed again from
  // those aims (shelves by aimed height, items in a shelf by aimed x). Items
  // related to many others end in the middle, where their routes are
  // shortest. The plan with the least weighted distance between related
  // items is kept.
  void refine(std::vector<std::size_t>& order, std::vector<double>& aim_x, ShelfPlan& plan, double width) const {
    double best_cost = wire_cost(plan);
    std::vector<std::size_t> best_order = order;
    std::vector<double> best_aim = aim_x;
    for (std::size_t pass = 0; pass < kRefinePasses; ++pass) {
      const std::vector<double> person_y = person_wishes(plan);
      std::vector<double> aim_y(items_.size());
      for (std::size_t k = 0; k < items_.size(); ++k) {
        const double cx = plan.x[k] + boxes_[k].w / 2, cy = plan.y[k] + boxes_[k].h / 2;
        double weight = 0, sx = 0, sy = 0;
        for (const auto& link : affinity_.links(items_[k])) {
          const std::size_t other = item_of_root_[link.other];
          double ox, oy;
          if (other != SIZE_MAX) {
            ox = plan.x[other] + boxes_[other].w / 2;
            oy = plan.y[other] + boxes_[other].h / 2;
          } else {
            ox = -gap_;  // the person columns stand left of the block
            oy = person_y[person_index(link.other)];
          }
          weight += link.weight;
          sx += link.weight * ox;
          sy += link.weight * oy;
        }
        aim_x[k] = weight > 0 ? (cx + sx / weight) / 2 : cx;
        aim_y[k] = weight > 0 ? (cy + sy / weight) / 2 : cy;
      }
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return aim_y[a] < aim_y[b]; });
      plan = pack_shelves(boxes_, order, aim_x, width, gap_, channels_);
      const double cost = wire_cost(plan);
      if (cost < best_cost) {
        best_cost = cost;
        best_order = order;
        best_aim = aim_x;
      }
    }
    order = std::move(best_order);
    aim_x = std::move(best_aim);
    plan = pack_shelves(boxes_, order, aim_x, width, gap_, channels_);
  }

  // The weighted distance between the centres of related items, and of
  // items and the persons they relate to (persons at the block's left, at
  // the height they wish for).
  double wire_cost(const ShelfPlan& plan) const {
    const std::vector<double> person_y = person_wishes(plan);
    double cost = 0;
    for (std::size_t k = 0; k < items_.size(); ++k) {
      const double cx = plan.x[k] + boxes_[k].w / 2, cy = plan.y[k] + boxes_[k].h / 2;
      for (const auto& link : affinity_.links(items_[k])) {
        const std::size_t other = item_of_root_[link.other];
        if (other == SIZE_MAX) {
          cost += link.weight * (cx + gap_ + std::abs(cy - person_y[person_index(link.other)]));
        } else if (other > k) {
          cost += link.weight * (std::abs(cx - plan.x[other] - boxes_[other].w / 2) +
                                 std::abs(cy - plan.y[other] - boxes_[other].h / 2));
        }
      }
    }
    return cost;
  }

  std::size_t person_index(std::size_t root) const {
    return static_cast<std::size_t>(std::lower_bound(person_roots_.begin(), person_roots_.end(), root) -
                                    person_roots_.begin());
  }

  // The height each person would like to stand at: the mean height of the
  // items it relates to.
  std::vector<double> person_wishes(const ShelfPlan& plan) const {
    std::vector<double> at(persons_.size(), 0);
    for (std::size_t p = 0; p < persons_.size(); ++p) {
      double weight = 0, sum = 0;
      for (const auto& link : affinity_.links(person_roots_[p])) {
        std::size_t other = item_of_root_[link.other];
        if (other == SIZE_MAX) continue;
        weight += link.weight;
        sum += link.weight * (plan.y[other] + boxes_[other].h / 2);
      }
      at[p] = weight > 0 ? sum / weight : 0;
    }
    return at;
  }

  double persons_height() const {
    double h = 0;
    for (const Cell* p : persons_) h = std::max(h, p->h);
    return h;
  }

  // The persons' wishes (the mean height of the boxes they relate to) and
  // their place in the shelves.
  PersonPlan persons_for(const ShelfPlan& plan) const {
    std::vector<char> related(persons_.size(), 0);
    for (std::size_t p = 0; p < persons_.size(); ++p)
      for (const auto& link : affinity_.links(person_roots_[p]))
        if (item_of_root_[link.other] != SIZE_MAX) related[p] = 1;
    return plan_persons(persons_, person_wishes(plan), related, plan, gap_);
  }

  // Absolute positions of every root, and the shelves as the router sees
  // them: the person columns first, then the block's columns.
  channels::ShelfLayout place(const ShelfPlan& plan, const PersonPlan& persons) {
    channels::ShelfLayout layout;
    layout.gap = gap_;
    double top = kTopY;
    if (persons.own_shelf) {
      channels::Shelf shelf;
      shelf.top = top;
      shelf.bottom = top + persons_height();
      double x = kPersonColumnX;
      for (std::size_t p = 0; p < persons_.size(); ++p) {
        Cell& cell = roots_[person_roots_[p]];
        cell.x = x;
        cell.y = top;
        shelf.columns.push_back({x, x + cell.w, {{cell.id, box_of(cell)}}});
        x += cell.w + gap_;
      }
      top = shelf.bottom + gap_;
      layout.shelves.push_back(std::move(shelf));
    }
    const double person_step = persons.width + person_gap_;
    const double left = persons.own_shelf || persons.columns == 0
                            ? kPersonColumnX
                            : kPersonColumnX + static_cast<double>(persons.columns) * person_step;
    for (std::size_t k = 0; k < items_.size(); ++k) {
      roots_[items_[k]].x = left + plan.x[k];
      roots_[items_[k]].y = top + plan.y[k];
    }
    for (std::size_t s = 0; s < plan.shelves.size(); ++s) {
      const PlanShelf& ps = plan.shelves[s];
      channels::Shelf shelf;
      shelf.top = top + ps.top;
      shelf.bottom = shelf.top + ps.height;
      if (!persons.own_shelf && s < persons.by_shelf.size()) place_persons(persons, s, shelf);
      for (const PlanColumn& c : ps.columns) {
        channels::ShelfColumn column{left + c.x, left + c.x + c.width, {}};
        for (std::size_t item : c.items) {
          const Cell& cell = roots_[items_[item]];
          column.boxes.push_back({cell.id, box_of(cell)});
        }
        shelf.columns.push_back(std::move(column));
      }
      layout.shelves.push_back(std::move(shelf));
    }
    return layout;
  }

  // The persons of one shelf, stacked in its person columns.
  void place_persons(const PersonPlan& persons, std::size_t s, channels::Shelf& shelf) {
    const auto& list = persons.by_shelf[s];
    if (list.empty()) return;
    const std::size_t per_column = (list.size() + persons.columns - 1) / persons.columns;
    for (std::size_t column = 0; column * per_column < list.size(); ++column) {
      const double x = kPersonColumnX + static_cast<double>(column) * (persons.width + person_gap_);
      channels::ShelfColumn out{x, x + persons.width, {}};
      double y = shelf.top;
      for (std::size_t k = column * per_column; k < std::min(list.size(), (column + 1) * per_column); ++k) {
        Cell& cell = roots_[person_roots_[list[k]]];
        cell.x = x + (persons.width - cell.w) / 2;
        cell.y = y;
        y += cell.h + gap_;
        out.boxes.push_back({cell.id, box_of(cell)});
      }
      shelf.columns.push_back(std::move(out));
    }
  }

  static Aabb box_of(const Cell& c) { return Aabb::from_rect(c.x, c.y, c.w, c.h); }

  std::span<Cell> roots_;
  const TopLevelAffinity& affinity_;
  double gap_;
  const channels::ChannelNeeds& channels_;
  double person_gap_ = 0;  // between person columns and the block: the widest column gap
  std::vector<std::size_t> items_, person_roots_, item_of_root_;
  std::vector<const Cell*> persons_;
  std::vector<Box> boxes_;
};

}  // namespace

TopLevelAffinity::TopLevelAffinity(std::span<const Cell> roots, std::span<const domain::Relationship> relationships,
                                   const ModelMaps&) {
  std::unordered_map<std::string_view, std::size_t> root_of;
  for (std::size_t i = 0; i < roots.size(); ++i) collect_root(roots[i], i, root_of);
  std::vector<std::unordered_map<std::size_t, double>> weights(roots.size());
  for (const domain::Relationship& r : relationships) {
    auto from = root_of.find(r.from_id), to = root_of.find(r.to_id);
    if (from == root_of.end() || to == root_of.end() || from->second == to->second) continue;
    weights[from->second][to->second] += 1;
    weights[to->second][from->second] += 1;
  }
  links_.resize(roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    for (const auto& [other, weight] : weights[i]) links_[i].push_back({other, weight});
    std::sort(links_[i].begin(), links_[i].end(), [](const Link& a, const Link& b) { return a.other < b.other; });
  }
}

double packed_top_level_gap(double boost) { return std::max(kTopGap, boost); }

std::optional<channels::ShelfLayout> arrange_top_level(std::span<Cell> roots, const TopLevelAffinity& affinity,
                                                      double gap, const channels::ChannelNeeds& channels) {
  arrange_row(roots);
  if (!too_wide(roots) || affinity.size() != roots.size()) return std::nullopt;
  return Packer(roots, affinity, gap, channels).arrange();
}

}  // namespace borvane::scene::nested
