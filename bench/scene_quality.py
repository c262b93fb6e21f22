"""Quality measures of a laid-out scene (the JSON of `get_scene` or of
`nested_report --dump`).

A benchmark tool, not a test: it counts what makes a drawing hard to read —
routes through foreign boxes, labels over boxes, ports and each other, routes
sharing a track, route crossings, bends — plus the drawing's area per box and
aspect, route ends that miss their box's border and everything drawn outside
the declared drawing. It measures the drawings of other layout programs too
(`bench/peers/`), whose routes may be curves flattened into polylines.

Command line:
    python3 bench/scene_quality.py FILE.json [FILE2.json ...]   # aligned table
    python3 bench/scene_quality.py --json FILE.json ...         # JSON by file

Other scripts call `measure(scene)` with the decoded scene and get a dict.
"""

import bisect
import json
import math
import sys
from collections import defaultdict

# A segment shorter than this on an axis does not move along that axis.
AXIS_EPS = 0.05
# Boxes are shrunk by this much before a route is tested against them, so a
# route running along or ending on a border does not count as passing through.
BOX_SHRINK = 0.5
# A crossing closer than this to the end of either segment is a touch.
TOUCH_EPS = 0.5
# Two segments on tracks closer than this share the track.
TRACK_EPS = 1.0
# Segments sharing a track count only when they overlap by more than this.
RUN_OVERLAP = 1.0
# A route end within this distance of a side (and of its extent) is on it.
BORDER_EPS = 1.0
# Height of the header band of a group frame that labels must keep clear of.
HEADER_BAND = 48.0
# Edge labels are drawn at this font size.
LABEL_FONT = 10.0
# Side of the cells of the grid that indexes boxes.
GRID_CELL = 128.0
# A point, box or port further than this outside [0, width] x [0, height] is
# outside the drawing.
OUTSIDE_EPS = 0.5


# ---------------------------------------------------------------- geometry


def box_of(node):
    """(min_x, min_y, max_x, max_y) of a node's box."""
    x, y = float(node["x"]), float(node["y"])
    return (x, y, x + float(node["w"]), y + float(node["h"]))


def point_box(x, y):
    """The box of a single point."""
    return (x, y, x, y)


def shrink(box, d):
    return (box[0] + d, box[1] + d, box[2] - d, box[3] - d)


def strictly_overlap(a, b):
    """True when the boxes share interior area (touching does not count)."""
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def segment_hits_box(p, q, box):
    """True when the segment p-q meets the closed box (Liang-Barsky clip)."""
    if box[0] > box[2] or box[1] > box[3]:
        return False
    t0, t1 = 0.0, 1.0
    dx, dy = q[0] - p[0], q[1] - p[1]
    for delta, low, high in ((dx, box[0] - p[0], box[2] - p[0]), (dy, box[1] - p[1], box[3] - p[1])):
        if delta == 0.0:
            if low > 0.0 or high < 0.0:
                return False
            continue
        a, b = low / delta, high / delta
        if a > b:
            a, b = b, a
        t0, t1 = max(t0, a), min(t1, b)
        if t0 > t1:
            return False
    return True


def char_width(ch, font):
    if "A" <= ch <= "Z":
        return 0.66 * font
    if "a" <= ch <= "z" or "0" <= ch <= "9":
        return 0.56 * font
    return 0.40 * font


def text_width(text, font):
    """Estimated width of the widest line of a text."""
    return max((sum(char_width(c, font) for c in line) for line in text.split("\n")), default=0.0)


def label_box(x, y, text, font=LABEL_FONT):
    """Box of a label whose first baseline starts at (x, y)."""
    lines = max(len(text.split("\n")), 1)
    left, top = x - 2.0, y - 0.85 * font
    return (left, top, left + text_width(text, font) + 8.0, top + 1.2 * font * lines)


def edge_points(edge):
    return [(float(p[0]), float(p[1])) for p in edge.get("points") or []]


def edge_segments(edge):
    pts = edge_points(edge)
    return list(zip(pts, pts[1:]))


def orientation(p, q):
    """'h', 'v', 'diag' or None (a segment of no length)."""
    moves_x = abs(q[0] - p[0]) > AXIS_EPS
    moves_y = abs(q[1] - p[1]) > AXIS_EPS
    if moves_x and moves_y:
        return "diag"
    if moves_x:
        return "h"
    if moves_y:
        return "v"
    return None


# ---------------------------------------------------------------- structure


class BoxGrid:
    """Uniform grid over boxes, so a query only tests the boxes near it."""

    def __init__(self, items, cell=GRID_CELL):
        self.cell = cell
        self.cells = defaultdict(list)
        self.items = items
        for index, (box, _payload) in enumerate(items):
            for key in self._keys(box):
                self.cells[key].append(index)

    def _keys(self, box):
        c = self.cell
        for gx in range(math.floor(box[0] / c), math.floor(box[2] / c) + 1):
            for gy in range(math.floor(box[1] / c), math.floor(box[3] / c) + 1):
                yield gx, gy

    def near(self, box):
        """Indexes of the items whose cells meet the query box, each once."""
        found = set()
        for key in self._keys(box):
            found.update(self.cells.get(key, ()))
        return found


def ancestor_map(nodes):
    """Node id -> set of ids of its ancestors among the scene's nodes.

    Follows `parent_id` links while they name a node; a cycle ends the walk.
    """
    parent = {n["id"]: n.get("parent_id") for n in nodes}
    result = {}
    for node_id in parent:
        seen = set()
        current = parent[node_id]
        while current in parent and current not in seen and current != node_id:
            seen.add(current)
            current = parent[current]
        result[node_id] = seen
    return result


def end_family(edge, ancestors):
    """Ids of an edge's two end nodes and all their ancestors."""
    family = {edge.get("from"), edge.get("to")}
    for end in (edge.get("from"), edge.get("to")):
        family |= ancestors.get(end, set())
    return family


def has_label(edge):
    return bool((edge.get("label") or "").strip())


# ---------------------------------------------------------------- measures


def edges_through_boxes(nodes, edges, ancestors):
    """Boxes a route passes through that it has no business entering.

    For each edge, every node that a route segment enters (box shrunk by 0.5,
    so running along or ending on a border is fine) and that is neither an
    end of the edge nor an ancestor of an end. Each node counts once per edge;
    leaf cards and group frames are counted separately, because crossing a
    foreign frame is a lesser fault than crossing a foreign card.
    """
    grid = BoxGrid([(shrink(box_of(n), BOX_SHRINK), n) for n in nodes])
    leaf_hits = frame_hits = edges_hit = 0
    for edge in edges:
        family = end_family(edge, ancestors)
        hit = set()
        for p, q in edge_segments(edge):
            seg_box = (min(p[0], q[0]), min(p[1], q[1]), max(p[0], q[0]), max(p[1], q[1]))
            for index in grid.near(seg_box):
                box, node = grid.items[index]
                if index in hit or node["id"] in family:
                    continue
                if segment_hits_box(p, q, box):
                    hit.add(index)
        for index in hit:
            if grid.items[index][1].get("group"):
                frame_hits += 1
            else:
                leaf_hits += 1
        edges_hit += bool(hit)
    return {"leaf_hits": leaf_hits, "frame_hits": frame_hits, "edges_hit": edges_hit}


def label_obstacles(nodes):
    """Boxes a label must not cover: leaf cards and frame header bands."""
    items = []
    for node in nodes:
        box = box_of(node)
        if node.get("group"):
            box = (box[0], box[1], box[2], min(box[3], box[1] + HEADER_BAND))
        items.append((box, node["id"]))
    return items


def placed_labels(edges):
    """(edge index, label box) of every routed edge with a non-blank label.

    Unrouted edges are left out: their label has no meaningful position.
    """
    result = []
    for index, edge in enumerate(edges):
        if has_label(edge) and edge.get("points"):
            box = label_box(float(edge.get("label_x") or 0.0), float(edge.get("label_y") or 0.0), edge["label"])
            result.append((index, box))
    return result


def label_overlaps(nodes, edges, ancestors):
    """Labels that cover a box, and labels that cover each other.

    label_box: pairs (label, box) that strictly overlap, where the boxes are
    leaf cards and the top 48 px (header band) of group frames; the edge's own
    end nodes and their ancestors are left out, since a label next to its own
    route naturally sits inside its ancestors' frames.
    label_own: labels that cover a leaf card at one of their own edge's ends,
    hiding its name or members.
    label_label: pairs of labels whose boxes strictly overlap.
    """
    labels = placed_labels(edges)
    grid = BoxGrid(label_obstacles(nodes))
    leaves = {n["id"] for n in nodes if not n.get("group")}
    label_box_hits = label_own_hits = 0
    for edge_index, box in labels:
        edge = edges[edge_index]
        family = end_family(edge, ancestors)
        own = {edge.get("from"), edge.get("to")} & leaves
        for index in grid.near(box):
            obstacle, node_id = grid.items[index]
            if not strictly_overlap(box, obstacle):
                continue
            if node_id not in family:
                label_box_hits += 1
            elif node_id in own:
                label_own_hits += 1
    label_grid = BoxGrid([(box, i) for i, (_e, box) in enumerate(labels)])
    label_label_hits = 0
    for i, (_edge, box) in enumerate(labels):
        for j in label_grid.near(box):
            if j > i and strictly_overlap(box, labels[j][1]):
                label_label_hits += 1
    return {"label_box": label_box_hits, "label_own": label_own_hits, "label_label": label_label_hits}


def labels_over_ports(edges, ports):
    """Pairs (label, port) where the port lies strictly inside the label box.

    A port is where a route meets its box, drawn with the arrow head or tail;
    a label over it hides where the route attaches, whichever edge it is.
    """
    points = [(float(p["x"]), float(p["y"])) for p in ports]
    grid = BoxGrid([(point_box(x, y), None) for x, y in points])
    hits = 0
    for _edge, box in placed_labels(edges):
        for index in grid.near(box):
            x, y = points[index]
            hits += box[0] < x < box[2] and box[1] < y < box[3]
    return {"label_port": hits}


def axis_segments(edges):
    """Horizontal and vertical segments as (track, lo, hi, edge index).

    The track is the segment's y (horizontal) or x (vertical); lo..hi its
    extent along the other axis. Diagonal and zero-length segments are left
    out.
    """
    horizontal, vertical = [], []
    for index, edge in enumerate(edges):
        for p, q in edge_segments(edge):
            kind = orientation(p, q)
            if kind == "h":
                horizontal.append(((p[1] + q[1]) / 2, min(p[0], q[0]), max(p[0], q[0]), index))
            elif kind == "v":
                vertical.append(((p[0] + q[0]) / 2, min(p[1], q[1]), max(p[1], q[1]), index))
    return horizontal, vertical


def track_clusters(segments):
    """Groups of segments whose tracks chain together at less than 1 apart."""
    ordered = sorted(segments)
    cluster = []
    for seg in ordered:
        if cluster and seg[0] - cluster[-1][0] >= TRACK_EPS:
            yield cluster
            cluster = []
        cluster.append(seg)
    if cluster:
        yield cluster


def shared_runs(segments):
    """Pairs of segments of different edges on one track, overlapping > 1 px.

    Within each cluster of close tracks, sweeps the segments by their start;
    a segment ending before the current start + 1 can overlap no later one.
    """
    pairs = []
    for cluster in track_clusters(segments):
        active = []
        for seg in sorted(cluster, key=lambda s: s[1]):
            active = [a for a in active if a[2] > seg[1] + RUN_OVERLAP]
            for other in active:
                if other[3] != seg[3] and abs(other[0] - seg[0]) < TRACK_EPS and min(other[2], seg[2]) - seg[1] > RUN_OVERLAP:
                    pairs.append((other[3], seg[3]))
            active.append(seg)
    return pairs


def coincident_runs(edges):
    """Route segments of different edges drawn on top of each other.

    Two horizontal segments whose y differ by less than 1 and whose x ranges
    overlap by more than 1 px (or two vertical ones likewise) look like one
    line, so the reader cannot tell the routes apart. Counts segment pairs and
    the distinct edge pairs involved.
    """
    horizontal, vertical = axis_segments(edges)
    pairs = shared_runs(horizontal) + shared_runs(vertical)
    edge_pairs = {(min(a, b), max(a, b)) for a, b in pairs}
    return {"coincident": len(pairs), "coincident_edges": len(edge_pairs)}


def crossings(edges):
    """Proper crossings of a horizontal and a vertical segment of two edges.

    The crossing point must lie strictly inside both segments (at least 0.5
    from every end), so a route ending on another route or two routes meeting
    at a shared port do not count. A sweep over x keeps the horizontal
    segments spanning the current x sorted by y; each vertical segment looks
    up the ones inside its y range.
    """
    horizontal, vertical = axis_segments(edges)
    events = []
    for h in horizontal:
        events.append((h[1], 0, h))  # enters the sweep
        events.append((h[2], 2, h))  # leaves it
    for v in vertical:
        events.append((v[0], 1, v))
    events.sort(key=lambda e: (e[0], e[1]))
    active = []  # sorted (y, lo, hi, edge)
    count = 0
    for x, kind, seg in events:
        if kind == 0:
            bisect.insort(active, seg)
        elif kind == 2:
            del active[bisect.bisect_left(active, seg)]
        else:
            start = bisect.bisect_right(active, (seg[1] + TOUCH_EPS, math.inf))
            for h in active[start:]:
                if h[0] >= seg[2] - TOUCH_EPS:
                    break
                if h[3] != seg[3] and h[1] + TOUCH_EPS < x < h[2] - TOUCH_EPS:
                    count += 1
    return {"crossings": count}


def segment_crossings(edges):
    """Proper crossings of two segments of different edges, at any angle.

    The rule of `crossings` (the crossing point at least 0.5 from every end of
    both segments; parallel segments never cross) for routes that are not
    orthogonal, such as curves flattened into polylines, so that every drawing
    gets a comparable count; on orthogonal routes both counts agree. Segments
    are bucketed in the grid cells they pass through; a pair meeting in
    several cells counts only in the cell that holds its crossing point. Two
    horizontal or two vertical segments are parallel and never tested.
    """
    segments = [(p, q, index) for index, edge in enumerate(edges) for p, q in edge_segments(edge)
                if orientation(p, q) is not None]
    bounds = [(min(p[0], q[0]), min(p[1], q[1]), max(p[0], q[0]), max(p[1], q[1])) for p, q, _ in segments]
    kinds = [orientation(p, q) for p, q, _ in segments]
    buckets = defaultdict(list)
    for k, (p, q, _) in enumerate(segments):
        for key in cells_along(p, q):
            buckets[key].append(k)
    count = 0
    for key, members in buckets.items():
        by_kind = {"h": [], "v": [], "diag": []}
        for k in members:
            by_kind[kinds[k]].append(k)
        horizontal, vertical, diagonal = by_kind["h"], by_kind["v"], by_kind["diag"]
        pairs = [(a, b) for a in horizontal for b in vertical]
        pairs += [(a, b) for i, a in enumerate(diagonal) for b in horizontal + vertical + diagonal[i + 1:]]
        for a, b in pairs:
            box_a, box_b = bounds[a], bounds[b]
            if segments[a][2] == segments[b][2] or not boxes_meet(box_a, box_b):
                continue
            point = crossing_point(segments[a], segments[b])
            if point is not None and grid_key(clamp_to(point, box_a, box_b)) == key:
                count += 1
    return {"crossings_all": count}


def cells_along(p, q, cell=GRID_CELL):
    """Keys of the grid cells a segment passes through.

    Column by column along x, the rows the segment spans within the column,
    widened by a hair so that a point computed on the segment near a cell
    border finds the cell either way.
    """
    (x0, y0), (x1, y1) = sorted((p, q))
    hair = 1e-6 * cell
    if x1 - x0 <= AXIS_EPS:
        rows = range(math.floor((min(y0, y1) - hair) / cell), math.floor((max(y0, y1) + hair) / cell) + 1)
        columns = range(math.floor((x0 - hair) / cell), math.floor((x1 + hair) / cell) + 1)
        return [(gx, gy) for gx in columns for gy in rows]
    keys = []
    slope = (y1 - y0) / (x1 - x0)
    for gx in range(math.floor((x0 - hair) / cell), math.floor((x1 + hair) / cell) + 1):
        xa, xb = max(x0, gx * cell), min(x1, (gx + 1) * cell)
        ya, yb = y0 + slope * (xa - x0), y0 + slope * (xb - x0)
        low, high = min(ya, yb) - hair, max(ya, yb) + hair
        keys.extend((gx, gy) for gy in range(math.floor(low / cell), math.floor(high / cell) + 1))
    return keys


def boxes_meet(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def grid_key(point, cell=GRID_CELL):
    return math.floor(point[0] / cell), math.floor(point[1] / cell)


def clamp_to(point, a, b):
    """The point moved into both boxes, against rounding in its computation."""
    x = min(max(point[0], a[0], b[0]), a[2], b[2])
    y = min(max(point[1], a[1], b[1]), a[3], b[3])
    return x, y


def crossing_point(first, second):
    """Where two segments cross properly, or None.

    Proper: not parallel, and the point lies more than 0.5 from each end of
    both segments (measured along the segment).
    """
    (p, q, _), (r, u, _) = first, second
    dx1, dy1 = q[0] - p[0], q[1] - p[1]
    dx2, dy2 = u[0] - r[0], u[1] - r[1]
    len1, len2 = math.hypot(dx1, dy1), math.hypot(dx2, dy2)
    denom = dx1 * dy2 - dy1 * dx2
    if abs(denom) <= 1e-9 * len1 * len2:
        return None
    ex, ey = r[0] - p[0], r[1] - p[1]
    t = (ex * dy2 - ey * dx2) / denom
    s = (ex * dy1 - ey * dx1) / denom
    if not (TOUCH_EPS < t * len1 < len1 - TOUCH_EPS and TOUCH_EPS < s * len2 < len2 - TOUCH_EPS):
        return None
    return p[0] + t * dx1, p[1] + t * dy1


def bends(edges):
    """Mean bends per routed edge and the number of diagonal segments.

    A bend is an interior route point where the direction changes (repeated
    points are merged first). The mean is over edges with at least 2 points.
    A segment moving more than 0.05 on both axes is not orthogonal. A route
    with such segments (a curve flattened into a polyline has many short
    ones) counts its total turning instead, in quarter turns: a right-angle
    curve counts 1, like the corner of an orthogonal route.
    """
    total, routed, diagonal = 0.0, 0, 0
    for edge in edges:
        pts = edge_points(edge)
        if len(pts) < 2:
            continue
        routed += 1
        slanted = sum(orientation(p, q) == "diag" for p, q in zip(pts, pts[1:]))
        diagonal += slanted
        total += quarter_turns(pts) if slanted else count_bends(pts)
    mean = total / routed if routed else 0.0
    return {"bends_mean": mean, "non_orthogonal": diagonal}


def merged_points(pts):
    """The points without repeats (closer than 0.05 on both axes)."""
    merged = [pts[0]]
    for p in pts[1:]:
        if abs(p[0] - merged[-1][0]) > AXIS_EPS or abs(p[1] - merged[-1][1]) > AXIS_EPS:
            merged.append(p)
    return merged


def quarter_turns(pts):
    """Total change of direction along a polyline, in right angles."""
    merged = merged_points(pts)
    turning = 0.0
    for a, b, c in zip(merged, merged[1:], merged[2:]):
        ux, uy = b[0] - a[0], b[1] - a[1]
        vx, vy = c[0] - b[0], c[1] - b[1]
        turning += abs(math.atan2(ux * vy - uy * vx, ux * vx + uy * vy))
    return turning / (math.pi / 2)


def count_bends(pts):
    merged = merged_points(pts)
    result = 0
    for a, b, c in zip(merged, merged[1:], merged[2:]):
        ux, uy = b[0] - a[0], b[1] - a[1]
        vx, vy = c[0] - b[0], c[1] - b[1]
        cross = ux * vy - uy * vx
        dot = ux * vx + uy * vy
        if abs(cross) > 1e-6 * math.hypot(ux, uy) * math.hypot(vx, vy) or dot < 0:
            result += 1
    return result


def on_border(point, box):
    """True when the point lies within 1 px of a side of the box, on its extent."""
    x, y = point
    e = BORDER_EPS
    within_x = box[0] - e <= x <= box[2] + e
    within_y = box[1] - e <= y <= box[3] + e
    on_vertical_side = abs(x - box[0]) <= e or abs(x - box[2]) <= e
    on_horizontal_side = abs(y - box[1]) <= e or abs(y - box[3]) <= e
    return (on_vertical_side and within_y) or (on_horizontal_side and within_x)


def ends_off_border(nodes, edges):
    """Route ends that do not sit on their node's border.

    A route starts on the border of its `from` box and ends on the border of
    its `to` box; an end elsewhere (or of a node missing from the scene)
    leaves a gap or pokes into the box. Counts ends, two per routed edge.
    """
    boxes = {n["id"]: box_of(n) for n in nodes}
    off = 0
    for edge in edges:
        pts = edge_points(edge)
        if not pts:
            continue
        for point, end in ((pts[0], edge.get("from")), (pts[-1], edge.get("to"))):
            box = boxes.get(end)
            if box is None or not on_border(point, box):
                off += 1
    return {"ends_off_border": off}


def area_per_box(scene, nodes):
    """Drawing area (width x height) per node: how loosely the boxes pack."""
    if not nodes:
        return {"area_per_box": 0.0}
    return {"area_per_box": float(scene.get("width") or 0.0) * float(scene.get("height") or 0.0) / len(nodes)}


def aspect(scene):
    """Drawing width / height (0 for a drawing without height)."""
    height = float(scene.get("height") or 0.0)
    return {"aspect": float(scene.get("width") or 0.0) / height if height > 0 else 0.0}


def outside_drawing(scene, nodes, edges):
    """What lies outside the declared drawing [0, width] x [0, height].

    Counts node boxes, route points, label boxes and ports that reach more
    than 0.5 beyond it: a viewer fitting the declared size cuts them off.
    """
    frame = (-OUTSIDE_EPS, -OUTSIDE_EPS, float(scene.get("width") or 0.0) + OUTSIDE_EPS,
             float(scene.get("height") or 0.0) + OUTSIDE_EPS)

    def inside(box):
        return frame[0] <= box[0] and frame[1] <= box[1] and box[2] <= frame[2] and box[3] <= frame[3]

    counts = {
        "outside_nodes": sum(not inside(box_of(n)) for n in nodes),
        "outside_points": sum(not inside(point_box(*p)) for e in edges for p in edge_points(e)),
        "outside_labels": sum(not inside(box) for _e, box in placed_labels(edges)),
        "outside_ports": sum(not inside(point_box(float(p["x"]), float(p["y"]))) for p in scene.get("ports") or []),
    }
    counts["outside"] = sum(counts.values())
    return counts


def measure(scene):
    """All measures of one decoded scene, as a flat dict."""
    nodes = scene.get("nodes") or []
    edges = scene.get("edges") or []
    ancestors = ancestor_map(nodes)
    result = {
        "nodes": len(nodes),
        "edges": len(edges),
        "unrouted": sum(1 for e in edges if not e.get("points")),
    }
    result.update(edges_through_boxes(nodes, edges, ancestors))
    result.update(label_overlaps(nodes, edges, ancestors))
    result.update(labels_over_ports(edges, scene.get("ports") or []))
    result.update(coincident_runs(edges))
    result.update(crossings(edges))
    result.update(segment_crossings(edges))
    result.update(bends(edges))
    result.update(area_per_box(scene, nodes))
    result.update(aspect(scene))
    result.update(ends_off_border(nodes, edges))
    result.update(outside_drawing(scene, nodes, edges))
    return result


# ---------------------------------------------------------------- output

COLUMNS = (
    ("nodes", "nodes"),
    ("edges", "edges"),
    ("unrouted", "unrouted"),
    ("leaf_hits", "leaf hits"),
    ("frame_hits", "frame hits"),
    ("edges_hit", "edges hit"),
    ("label_box", "label/box"),
    ("label_own", "label/own"),
    ("label_label", "label/label"),
    ("label_port", "label/port"),
    ("coincident", "coincident"),
    ("coincident_edges", "coinc. edges"),
    ("crossings", "crossings"),
    ("crossings_all", "any-angle cr."),
    ("bends_mean", "bends/edge"),
    ("non_orthogonal", "diagonal"),
    ("area_per_box", "area/box"),
    ("aspect", "aspect"),
    ("ends_off_border", "ends off"),
    ("outside", "outside"),
)


def cell(value):
    if isinstance(value, float):
        return f"{value:.2f}" if value < 100 else f"{value:.0f}"
    return str(value)


def table(rows):
    """Aligned text table: one row per (name, measures)."""
    header = ["scene"] + [title for _key, title in COLUMNS]
    body = [[name] + [cell(m[key]) for key, _title in COLUMNS] for name, m in rows]
    widths = [max(len(r[i]) for r in [header] + body) for i in range(len(header))]
    lines = []
    for r in [header] + body:
        first = r[0].ljust(widths[0])
        rest = [v.rjust(w) for v, w in zip(r[1:], widths[1:])]
        lines.append("  ".join([first] + rest))
    return "\n".join(lines)


def main(argv):
    as_json = "--json" in argv
    files = [a for a in argv if a != "--json"]
    if not files:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rows = []
    for name in files:
        with open(name, encoding="utf-8") as f:
            rows.append((name, measure(json.load(f))))
    if as_json:
        print(json.dumps({name: m for name, m in rows}, indent=2))
    else:
        print(table(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
