/*
 * Turns relationships into routed scene edges in four phases run by route_all_highway. Phase 1
 * finds each relationship's chains below the common ancestor, counts how often each box appears in
 * them and draws a lane from counters shared by a corridor; phases 2 and 3 place rails and size
 * each box's ports by that count. Phase 4 routes in relationship order through one Router whose
 * TakenPorts set is shared, so earlier edges claim ports first, trying scale routes before the
 * ordinary dispatch and the highway path last. Routes are pinned to their ports, labelled and
 * returned with the ports they used.
 */
#include "scene/route/highway.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "domain/text.hpp"
#include "scene/geom/polyline.hpp"
#include "scene/route/bus.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene::highway {

using domain::Relationship;

namespace {

// Bound on parent links followed in chain_under_lca; a chain needing more, or a cycle in
// parent_of, yields none.
constexpr std::size_t kMaxChainSteps = 64;
// Every side gets at least this many ports, even on a box no chain uses.
constexpr std::size_t kMinPortsPerSide = 4;
// Limits passed to truncate_label, for each box name in a label and for the relation text.
constexpr std::size_t kNameCaption = 18;
constexpr std::size_t kRelationCaption = 22;

using Chain = std::vector<std::string_view>;

// What phase 1 learns about one relationship.
struct Planned {
  // The lowest box holding both ends, which may be kVirtualRoot.
  std::string_view common;
  // From the source box up to the box just below common, or just the source box when it is common
  // itself.
  Chain source_chain;
  Chain target_chain;
  std::size_t lane = 0;
};

std::optional<std::string_view> parent_of_id(const ParentMap& parent_of, std::string_view id) {
  const std::string_view* parent = parent_in(parent_of, id);
  if (!parent) return std::nullopt;
  return *parent;
}

bool same_parent(const ParentMap& parent_of, std::string_view a, std::string_view b) {
  // An empty parent map treats every pair as siblings; two boxes with no parent entry also match,
  // since both lookups give none.
  return parent_of.empty() || parent_of_id(parent_of, a) == parent_of_id(parent_of, b);
}

// Lane counters: relationships in the same corridor count up together.
class Lanes {
 public:
  std::size_t next(const std::tuple<std::string_view, std::string_view, std::string_view>& key) {
    // Post-increment, so the first relationship in a corridor gets lane 0, the next lane 1, and so
    // on.
    return pairs_[key]++;
  }
  std::size_t next(std::string_view key) { return singles_[key]++; }

 private:
  std::map<std::tuple<std::string_view, std::string_view, std::string_view>, std::size_t> pairs_;
  std::map<std::string_view, std::size_t> singles_;
};

std::size_t lane_of(Lanes& lanes, const Relationship& r, const Planned& p, const ParentMap& parent_of) {
  const bool source_above = bus::is_ancestor(r.from_id, r.to_id, parent_of);
  const bool target_above = bus::is_ancestor(r.to_id, r.from_id, parent_of);
  // Neither end holds the other and their parents differ: the corridor is the unordered pair of
  // top boxes under the common box, so A to B and B to A share one counter.
  if (!source_above && !target_above && !parent_of.empty() && !same_parent(parent_of, r.from_id, r.to_id)) {
    // An empty chain gives an empty key.
    std::string_view top_a = p.source_chain.empty() ? std::string_view() : p.source_chain.back();
    std::string_view top_b = p.target_chain.empty() ? std::string_view() : p.target_chain.back();
    return lanes.next({p.common, std::min(top_a, top_b), std::max(top_a, top_b)});
  }
  // Otherwise lanes count per ancestor for ancestor edges, and per parent, or per common box, for
  // the rest.
  if (source_above) return lanes.next(r.from_id);
  if (target_above) return lanes.next(r.to_id);
  if (parent_of.empty()) return lanes.next(p.common);
  return lanes.next(parent_of_id(parent_of, r.from_id).value_or(p.common));
}

// Phase 3: every box gets max(usage, 4) ports per side, north, east, south,
// west.
PortLists allocate_ports(std::span<const SceneNode> nodes, const std::map<std::string_view, std::size_t>& usage) {
  PortLists ports;
  for (const SceneNode& n : nodes) {
    auto used = usage.find(n.id);
    // Usage is the number of chains a box appears in: a box in 6 chains gets 6 ports per side, 24
    // in all, while an unused box gets 4 per side.
    std::size_t count = std::max(used == usage.end() ? std::size_t{1} : used->second, kMinPortsPerSide);
    std::vector<Port> list;
    for (PortSide side : {PortSide::North, PortSide::East, PortSide::South, PortSide::West}) {
      std::vector<Port> side_ports = allocate_side_ports(n.id, side, count, n.x, n.y, n.w, n.h);
      std::move(side_ports.begin(), side_ports.end(), std::back_inserter(list));
    }
    ports[n.id] = std::move(list);
  }
  return ports;
}

// A rail box: a container, or a software system or component drawn as a frame.
bool rail_box(const SceneNode& n) {
  // Narrower than bus::carries_rails: a group of another kind is no rail box, while a grouped
  // Component is one.
  return n.kind == ElementKind::Container ||
         ((n.kind == ElementKind::SoftwareSystem || n.kind == ElementKind::Component) && n.group);
}

bool overlap_vertically(const SceneNode& a, const SceneNode& b) { return a.y < bottom_of(b) && b.y < bottom_of(a); }

Port attach_port(std::string_view node_id, double x, double y, PortSide side) {
  Port port;
  // Every attach port of a node gets this same id.
  port.id = std::string(node_id) + ":nb:0";
  port.node_id = std::string(node_id);
  port.x = x;
  port.y = y;
  port.side = side;
  port.slot = 0;
  return port;
}

// Everything phase 4 needs for one call.
struct Router {
  std::span<const SceneNode> nodes;
  const ParentMap& parent_of;
  // Node pointers by id, filled by route_all_highway before any routing.
  NodeMap node_map;
  PortLists ports;
  // Ports claimed so far, shared by every builder so later edges avoid them.
  TakenPorts taken;
  // Filled in phase 2, before route is called.
  bus::RailMap left_rails;
  bus::RailMap right_rails;

  ChildIndex children;

  // Bundles the router's state with the plan's lane and common box for the builders that take a
  // RouteContext.
  RouteContext context(const Planned& p) { return {node_map, ports, nodes, taken, p.lane, p.common, &children}; }

  std::optional<RouteResult> highway_path(const Planned& p) {
    RouteContext ctx = context(p);
    return route_highway_path(p.source_chain, p.target_chain, ctx);
  }

  // An edge between a box and one of its own descendants, on the
  // ancestor's left rail.
  std::optional<RouteResult> ancestor_route(const Planned& p, const SceneNode& ancestor, const SceneNode& descendant,
                                            bool ancestor_is_source) {
    auto rail = left_rails.find(ancestor.id);
    // An ancestor without a left rail gets no route here; route then falls back to the highway
    // path.
    if (rail == left_rails.end()) return std::nullopt;
    return bus::route_ancestor_on_rail(ancestor, descendant, ancestor_is_source, ports, rail->second, p.lane, taken);
  }

  std::optional<RouteResult> sibling_route(const Relationship& r, const Planned& p, const SceneNode& s,
                                           const SceneNode& t) {
    // Rails only when both ends are rail boxes with left rails and do not overlap vertically, so a
    // stacked pair can pass over the rails.
    if (rail_box(s) && rail_box(t) && left_rails.contains(s.id) && left_rails.contains(t.id) &&
        !overlap_vertically(s, t)) {
      const SceneNode* parent = nullptr;
      if (auto id = parent_of_id(parent_of, r.from_id)) parent = node_in(node_map, *id);
      // Left rails when the pair's midpoint lies left of the parent's centre or no parent box is
      // known, right rails otherwise.
      bool is_left = !parent || (centre_x(s) + centre_x(t)) / 2 < centre_x(*parent);
      const Chain source{r.from_id}, target{r.to_id};
      if (auto routed = bus::route_cross_on_rails(source, target, node_map, ports, is_left ? left_rails : right_rails,
                                                  p.lane, is_left, taken))
        return routed;
    }
    std::string_view parent_id = parent_of_id(parent_of, r.from_id).value_or(p.common);
    // Neighbours less than 220 apart get fixed attach ports at the facing side centres and a route
    // through the gap.
    if (auto at = bus::neighbor_attach_points(s, t)) {
      Port from = attach_port(s.id, at->x1, at->y1, at->side1);
      Port to = attach_port(t.id, at->x2, at->y2, at->side2);
      taken.insert(from.id);
      taken.insert(to.id);
      return RouteResult{from, to, bus::route_neighbor_channel(s, t, p.lane, *at)};
    }
    // Otherwise the general sibling builder, inside the parent or, lacking one, the common box.
    RouteContext ctx = context(p);
    return route_siblings(r.from_id, r.to_id, parent_id, ctx);
  }

  // Between boxes in different branches: the highway path inside one
  // container or system, else over the rails when both ends carry rails and
  // the top boxes stand apart vertically, else the highway path.
  std::optional<RouteResult> branch_route(const Planned& p) {
    auto enclosing_a = enclosing_container_id(p.source_chain.front(), node_map, parent_of);
    auto enclosing_b = enclosing_container_id(p.target_chain.front(), node_map, parent_of);
    // Both ends inside the same Container or SoftwareSystem stay on the highway path.
    if (enclosing_a && enclosing_b && *enclosing_a == *enclosing_b) return highway_path(p);
    const SceneNode* a = node_in(node_map, p.source_chain.back());
    const SceneNode* b = node_in(node_map, p.target_chain.back());
    // Rails need both top boxes to carry left rails and to stand apart vertically; the side
    // follows the common box's centre as in sibling_route.
    if (a && b && !left_rails.empty() && left_rails.contains(a->id) && left_rails.contains(b->id) &&
        !overlap_vertically(*a, *b)) {
      const SceneNode* c = node_in(node_map, p.common);
      bool is_left = !c || (centre_x(*a) + centre_x(*b)) / 2 < centre_x(*c);
      const bus::RailMap& rails = is_left ? left_rails : right_rails;
      // The endpoint boxes must also have a rail on the chosen side; route_cross_on_rails then
      // checks every box of both chains.
      if (rails.contains(p.source_chain.front()) && rails.contains(p.target_chain.front()))
        if (auto routed = bus::route_cross_on_rails(p.source_chain, p.target_chain, node_map, ports, rails, p.lane,
                                                    is_left, taken))
          return routed;
    }
    return highway_path(p);
  }

  // At scale: crossings between packed top-level boxes on their planned
  // channel routes, every other edge between two boxes below a common box,
  // neither holding the other, in one route on the lanes. None when that
  // fails; the edge then takes the ordinary builders.
  std::optional<RouteResult> scale_route(const Relationship& r, const Planned& p,
                                         const std::optional<channels::Planned>& crossing, bool lane_paths) {
    RouteContext ctx = context(p);
    // A planned crossing is used whenever present, even without lane_paths.
    if (crossing) return route_packed_path(p.source_chain, p.target_chain, ctx, *crossing);
    if (!lane_paths) return std::nullopt;
    // Lane paths skip pairs meeting at the virtual root and ancestor edges, which then take the
    // ordinary builders.
    if (p.common == kVirtualRoot || bus::is_ancestor(r.from_id, r.to_id, parent_of) ||
        bus::is_ancestor(r.to_id, r.from_id, parent_of))
      return std::nullopt;
    return route_lane_path(p.source_chain, p.target_chain, ctx);
  }

  std::optional<RouteResult> route(const Relationship& r, const Planned& p) {
    // Phase 1 plans only relationships whose ends are in node_map, so at cannot fail here.
    const SceneNode& s = *node_map.at(r.from_id);
    const SceneNode& t = *node_map.at(r.to_id);
    std::optional<RouteResult> routed;
    if (bus::is_ancestor(r.from_id, r.to_id, parent_of)) {
      routed = ancestor_route(p, s, t, true);
    } else if (bus::is_ancestor(r.to_id, r.from_id, parent_of)) {
      routed = ancestor_route(p, t, s, false);
    } else if (same_parent(parent_of, r.from_id, r.to_id)) {
      routed = sibling_route(r, p, s, t);
    } else {
      routed = branch_route(p);
    }
    // A builder that gave up leaves the highway path, so no drawn
    // relationship goes missing.
    if (!routed || routed->points.size() < 2) routed = highway_path(p);
    return routed;
  }
};

// Puts a route end exactly on its port and keeps the first leg straight: the
// router works on a half-unit lattice, which would leave an end up to a
// quarter unit off a border that does not lie on it.
void pin_end(std::vector<Point>& points, std::size_t end, std::size_t next, const Port& port) {
  // Tolerance for telling a horizontal first leg from a vertical one.
  constexpr double kAligned = 0.05;
  Point& p = points[end];
  Point& q = points[next];
  // A horizontal leg keeps its shape when the next point moves to the port's height, a vertical
  // one when it moves to the port's x: an end at (100.25, 50) with next point (100.25, 80) and
  // port (100, 50) moves the next point to (100, 80).
  if (std::abs(p.second - q.second) < kAligned) q.second = port.y;
  else if (std::abs(p.first - q.first) < kAligned) q.first = port.x;
  p = {port.x, port.y};
}

std::vector<Point> pinned_to_ports(std::vector<Point> points, const Port& from, const Port& to) {
  if (points.size() < 2) return points;
  if (points.size() > 2) {
    pin_end(points, 0, 1, from);
    pin_end(points, points.size() - 1, points.size() - 2, to);
  } else {
    // A two-point route becomes a straight line between the ports.
    points = {{from.x, from.y}, {to.x, to.y}};
  }
  return ensure_orthogonal_poly(points);
}

SceneEdge edge_of(const Relationship& r, const SceneNode& s, const SceneNode& t, RouteResult routed) {
  Relation relation = relation_of(r.description);
  SceneEdge edge;
  edge.id = r.id;
  edge.from = r.from_id;
  edge.to = r.to_id;
  // Both box names cut to 18, joined by an arrow, then the relation caption on a second line.
  edge.label = edge_caption(s.name, kNameCaption) + " \u2192 " + edge_caption(t.name, kNameCaption) + "\n" +
               relation.text;
  edge.points = pinned_to_ports(std::move(routed.points), routed.from, routed.to);
  edge.from_port = routed.from.id;
  edge.to_port = routed.to.id;
  edge.edge_kind = relation.kind;
  return edge;
}

// The channel routes between the top boxes of every relationship whose
// boxes meet only in the virtual root.
channels::Plans plan_crossings(const channels::ShelfLayout& packed, std::span<const Relationship> relationships,
                               const std::vector<std::optional<Planned>>& plans, const NodeMap& nodes) {
  // An unknown id falls back to the origin.
  const auto centre_of = [&](std::string_view id) {
    const SceneNode* n = node_in(nodes, id);
    return n ? Point{centre_x(*n), centre_y(*n)} : Point{0, 0};
  };
  std::vector<channels::Wanted> wanted;
  std::vector<std::size_t> of;
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    const auto& p = plans[i];
    // Only relationships meeting at the virtual root, not self-loops, with both chains non-empty.
    if (!p || p->common != kVirtualRoot || relationships[i].from_id == relationships[i].to_id) continue;
    if (p->source_chain.empty() || p->target_chain.empty()) continue;
    // Asks for a track between the two top boxes, carrying the centres of the boxes the edge
    // joins.
    wanted.push_back({p->source_chain.back(), p->target_chain.back(), centre_of(p->source_chain.front()),
                      centre_of(p->target_chain.front())});
    // of[k] is the relationship index of wanted[k], used to spread the plans back out by
    // relationship.
    of.push_back(i);
  }
  channels::Plans planned = channels::plan_routes(packed, wanted);
  channels::Plans out;
  out.routes.resize(relationships.size());
  out.needs = std::move(planned.needs);
  // Relationships not asked for keep an empty entry.
  for (std::size_t k = 0; k < of.size(); ++k) out.routes[of[k]] = std::move(planned.routes[k]);
  return out;
}

}  // namespace

std::optional<std::vector<std::string_view>> chain_under_lca(std::string_view id, std::string_view ancestor,
                                                             const ParentMap& parent_of) {
  // The chain starts at id itself: C under B under ancestor A gives {C, B}, and id equal to the
  // ancestor gives {id}.
  std::vector<std::string_view> chain{id};
  if (id == ancestor) return chain;
  std::string_view current = id;
  for (std::size_t step = 0; step < kMaxChainSteps; ++step) {
    const std::string_view* parent = parent_in(parent_of, current);
    // Above a top-level box lies the virtual root.
    if (!parent || parent->empty()) {
      // A top-level box reaches only the virtual root; any other ancestor was not on its path.
      if (ancestor == kVirtualRoot) return chain;
      return std::nullopt;
    }
    if (*parent == ancestor) return chain;
    chain.push_back(*parent);
    current = *parent;
  }
  // 64 steps without meeting the ancestor.
  return std::nullopt;
}

std::optional<std::string_view> enclosing_container_id(std::string_view id, const NodeMap& nodes,
                                                       const ParentMap& parent_of) {
  std::optional<std::string_view> found;
  walk_up(id, parent_of, [&](std::string_view current) {
    const SceneNode* n = node_in(nodes, current);
    // The callback records a Container or SoftwareSystem id when it meets one and returns true
    // from then on.
    if (n && (n->kind == ElementKind::Container || n->kind == ElementKind::SoftwareSystem)) found = current;
    return found.has_value();
  });
  return found;
}

std::optional<Port> take_port(PortLists& ports, std::string_view node_id, PortSide side, TakenPorts& taken,
                              double target) {
  auto list = ports.find(node_id);
  if (list == ports.end() || list->second.empty()) return std::nullopt;
  const Port* port = pick_port_avoiding(std::span<const Port>(list->second), side, taken, target);
  // With every port on the side taken, the node's first port is reused.
  if (!port) port = &list->second.front();
  taken.insert(port->id);
  return *port;
}

void record_port(std::vector<ScenePort>& scene_ports, std::unordered_set<std::string>& written, const Port& port) {
  // Writes each port id once, however many edges use it.
  if (!written.insert(port.id).second) return;
  scene_ports.push_back({port.id, port.node_id, port.x, port.y});
}

std::string edge_caption(std::string_view text, std::size_t limit) { return truncate_label(text, limit); }

Relation relation_of(const std::optional<std::string>& description) {
  // A missing description reads as "uses".
  const std::string d = description ? *description : std::string("uses");
  const std::string lower = domain::ascii_lower(d);
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  EdgeKind kind = EdgeKind::Assoc;
  // Keywords match anywhere in the lowercased text and are checked in this order, so a text naming
  // both composition and inheritance is a composition.
  if (has("composition") || has("composed of")) kind = EdgeKind::Composition;
  else if (has("aggregation") || has("aggregat")) kind = EdgeKind::Aggregation;
  else if (has("extends") || has("inherit")) kind = EdgeKind::Extends;
  else if (has("implements")) kind = EdgeKind::Implements;
  std::string caption = edge_caption(d, kRelationCaption);
  // A plain association shows the caption alone.
  if (kind == EdgeKind::Assoc) return {kind, caption};
  std::string stereotype = "\u00AB" + std::string(kind.text()) + "\u00BB";
  // Other kinds show their name in guillemets, followed by the caption unless it is empty or is
  // just that name.
  if (caption.empty() || domain::ascii_lower(caption) == kind.text()) return {kind, stereotype};
  return {kind, stereotype + " " + caption};
}

HighwayEdges route_all_highway(std::span<const SceneNode> nodes, std::span<const Relationship> relationships,
                               const ParentMap& parent_of, const CommonAncestor& common_ancestor,
                               const ScaleRouting& scale) {
  // Rails, ports and the node map start empty and are filled below before any routing.
  Router router{nodes, parent_of, {}, {}, {}, {}, {}, index_children(nodes)};
  for (const SceneNode& n : nodes) router.node_map.emplace(n.id, &n);

  // Phase 1: chains, usage and lanes.
  std::vector<std::optional<Planned>> plans(relationships.size());
  std::map<std::string_view, std::size_t> usage;
  Lanes lanes;
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    const Relationship& r = relationships[i];
    // Relationships with an unknown end, no common ancestor or no chain get no plan and are never
    // drawn.
    if (!router.node_map.contains(r.from_id) || !router.node_map.contains(r.to_id)) continue;
    auto common = common_ancestor(r.from_id, r.to_id);
    if (!common) continue;
    auto source_chain = chain_under_lca(r.from_id, *common, parent_of);
    auto target_chain = chain_under_lca(r.to_id, *common, parent_of);
    if (!source_chain || !target_chain) continue;
    for (std::string_view id : *source_chain) ++usage[id];
    for (std::string_view id : *target_chain) ++usage[id];
    Planned plan{*common, std::move(*source_chain), std::move(*target_chain), 0};
    // The lane needs the chains, so it comes after them; earlier relationships get lower lanes.
    plan.lane = lane_of(lanes, r, plan, parent_of);
    plans[i] = std::move(plan);
  }

  // Phases 2 and 3: rails and ports.
  router.left_rails = bus::allocate_left_buses(nodes);
  router.right_rails = bus::allocate_right_buses(nodes);
  router.ports = allocate_ports(nodes, usage);

  // The crossings between top-level boxes of a packed top level, planned
  // together so that each gets a track of its own.
  channels::Plans crossings;
  // Sized per relationship so that crossings.routes[i] is valid even without a packed layout.
  crossings.routes.resize(relationships.size());
  if (scale.packed) crossings = plan_crossings(*scale.packed, relationships, plans, router.node_map);

  // Phase 4: routing.
  HighwayEdges out;
  out.channel_needs = std::move(crossings.needs);
  std::unordered_set<std::string> written;
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    const Relationship& r = relationships[i];
    // Self-relationships are planned and counted in usage but not drawn.
    if (!plans[i] || r.from_id == r.to_id) continue;
    std::optional<RouteResult> routed;
    // At scale the packed crossing or lane route is tried first; the ordinary dispatch runs when
    // it gives none.
    if (scale.packed || scale.lane_paths) routed = router.scale_route(r, *plans[i], crossings.routes[i], scale.lane_paths);
    if (!routed) routed = router.route(r, *plans[i]);
    // Still under two points: the relationship is dropped.
    if (!routed || routed->points.size() < 2) continue;
    // Both end ports are recorded, each port id only once across all edges.
    record_port(out.ports, written, routed->from);
    record_port(out.ports, written, routed->to);
    out.edges.push_back(edge_of(r, *router.node_map.at(r.from_id), *router.node_map.at(r.to_id), std::move(*routed)));
  }
  return out;
}

}  // namespace borvane::scene::highway
