"""The Graphviz peer: `dot` with a cluster for every group.

Leaves keep the size of our cards (1 px = 1 pt, fixed size) and labels the
size of our label boxes. An edge to or from a group runs to an invisible
point inside the group's cluster and is cut at the cluster's frame
(`lhead`/`ltail` with `compound=true`). dot's spline routes are flattened
into polylines.

    python3 bench/peers/dot_peer.py MODEL.json OUR_SCENE.json OUT.json
"""

import html
import json
import math
import shutil
import sys

import peer_scene

NAME = "dot"
POINTS_PER_INCH = 72.0
# A cubic piece whose inner control points lie this close to its chord is
# drawn as the chord; otherwise it is cut into pieces about this long.
FLAT_TOLERANCE = 0.25
FLAT_PIECE = 12.0
MAX_PIECES = 16


def missing():
    return None if shutil.which("dot") else "dot not found"


def command(model):
    return ["dot", "-Tjson"], dot_graph(model)


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def cluster(group_id):
    return quote("cluster_" + group_id)


def anchor(group_id):
    """The invisible point inside a group's cluster that its edges run to."""
    return quote("anchor__" + group_id)


def dot_graph(model):
    """The model in the dot language: clusters for groups, fixed-size leaves."""
    linked_groups = {end for r in model.relationships for end in (r["from"], r["to"]) if model.is_group(end)}
    # newrank: dot's older ranking fails ("trouble in init_rank") on clusters
    # joined by many edges.
    lines = ["digraph model {", "  graph [compound=true, newrank=true];", "  node [shape=box, fixedsize=true];",
             f"  edge [fontsize={peer_scene.scene_quality.LABEL_FONT:g}];"]

    def add(element_id, indent):
        name = model.by_id[element_id]["name"]
        if not model.is_group(element_id):
            w, h = model.leaf_size(element_id)
            lines.append(f"{indent}{quote(element_id)} [label={quote(name)}, "
                         f"width={w / POINTS_PER_INCH:.4f}, height={h / POINTS_PER_INCH:.4f}];")
            return
        lines.append(f"{indent}subgraph {cluster(element_id)} {{")
        lines.append(f"{indent}  graph [label={quote(name)}, labelloc=t, labeljust=l, "
                     f"margin={peer_scene.GROUP_INSET:g}];")
        if element_id in linked_groups:
            lines.append(f"{indent}  {anchor(element_id)} [shape=point, style=invis, width=0.01, height=0.01];")
        for child in model.children[element_id]:
            add(child, indent + "  ")
        lines.append(f"{indent}}}")

    for top in model.children[None]:
        add(top, "  ")
    for r in model.relationships:
        lines.append("  " + dot_edge(model, r))
    lines.append("}")
    return "\n".join(lines) + "\n"


def dot_edge(model, r):
    """One edge; a group end becomes its anchor, cut at its cluster unless the
    other end lies inside that cluster (dot cannot cut there)."""
    ends, attributes = [], [f"id={quote(r['id'])}"]
    for end, other, cut in ((r["from"], r["to"], "ltail"), (r["to"], r["from"], "lhead")):
        if model.is_group(end):
            ends.append(anchor(end))
            if end not in model.ancestors(other):
                attributes.append(f"{cut}={cluster(end)}")
        else:
            ends.append(quote(end))
    label = model.label(r["id"])
    if label.strip():
        attributes.append(f"label={fixed_size_label(label)}")
    return f"{ends[0]} -> {ends[1]} [{', '.join(attributes)}];"


def fixed_size_label(text):
    """An HTML-like label that takes exactly the label box the quality checker
    measures, whatever dot's own font metrics say."""
    w, h = peer_scene.label_size(text)
    lines = "<br/>".join(html.escape(line, quote=False) for line in text.split("\n"))
    return (f'<<table border="0" cellborder="0" cellspacing="0" cellpadding="0" fixedsize="true" '
            f'width="{math.ceil(w)}" height="{math.ceil(h)}"><tr><td>{lines}</td></tr></table>>')


def to_scene(model, output):
    """Scene JSON of dot's JSON output.

    Positions come from the drawing operations (`_draw_`, `_hdraw_`,
    `_tdraw_`), which dot writes with two decimals; its `pos` attributes keep
    only five significant digits, a whole pixel on a wide drawing.
    """
    laid_out = json.loads(output)
    x0, y0, x1, height = bounding_box(laid_out["bb"])
    boxes = {}
    for obj in laid_out.get("objects") or []:
        name = obj.get("name", "")
        element_id = name[len("cluster_"):] if name.startswith("cluster_") else name
        outline = drawn_points(obj.get("_draw_"), "p", "P")
        if element_id in model.by_id and outline:
            xs, ys = [p[0] for p in outline], [height - p[1] for p in outline]
            boxes[element_id] = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
    routes, label_tops = {}, {}
    for edge in laid_out.get("edges") or []:
        controls = drawn_points(edge.get("_draw_"), "b")
        if "id" not in edge or not controls:
            continue
        points = spline(controls, arrow_tip(edge.get("_tdraw_"), controls[0]),
                        arrow_tip(edge.get("_hdraw_"), controls[-1]))
        routes[edge["id"]] = [(x, height - y) for x, y in points]
        if "lp" in edge:
            cx, cy = (float(v) for v in edge["lp"].split(","))
            w, h = peer_scene.label_size(model.label(edge["id"]))
            label_tops[edge["id"]] = (cx - w / 2, height - cy - h / 2)
    return peer_scene.scene(model, boxes, routes, label_tops, x1 - x0, height - y0)


def bounding_box(text):
    return tuple(float(v) for v in text.split(","))


def drawn_points(operations, *kinds):
    """Points of the first drawing operation of one of the kinds (dot's y up)."""
    for operation in operations or []:
        if operation.get("op") in kinds:
            return [tuple(p) for p in operation["points"]]
    return None


def arrow_tip(operations, spline_end):
    """The tip of the arrow drawn at a spline end: the corner of the arrow
    head's polygon farthest from the end; None without an arrow."""
    corners = drawn_points(operations, "P", "p")
    return max(corners, key=lambda c: math.dist(c, spline_end)) if corners else None


def spline(controls, tail_tip, head_tip):
    """The polyline of a dot spline from the tail's frame to the head's: the
    cubic Bezier pieces flattened, extended to the arrow tips."""
    points = [tail_tip] if tail_tip else []
    points.append(controls[0])
    for i in range(1, len(controls) - 2, 3):
        points.extend(flatten(controls[i - 1], controls[i], controls[i + 1], controls[i + 2]))
    if head_tip:
        points.append(head_tip)
    return points


def flatten(a, b, c, d):
    """Points after `a` along the cubic Bezier a-b-c-d, ending with d."""
    if distance_to_line(b, a, d) <= FLAT_TOLERANCE and distance_to_line(c, a, d) <= FLAT_TOLERANCE:
        return [d]
    length = math.dist(a, b) + math.dist(b, c) + math.dist(c, d)
    pieces = max(2, min(MAX_PIECES, math.ceil(length / FLAT_PIECE)))
    result = []
    for k in range(1, pieces + 1):
        t = k / pieces
        s = 1 - t
        result.append(tuple(s * s * s * a[i] + 3 * s * s * t * b[i] + 3 * s * t * t * c[i] + t * t * t * d[i]
                            for i in (0, 1)))
    return result


def distance_to_line(p, a, b):
    """Distance of p from the line through a and b (from a when they coincide)."""
    length = math.dist(a, b)
    if length == 0:
        return math.dist(p, a)
    return abs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / length


if __name__ == "__main__":
    sys.exit(peer_scene.main(sys.modules[__name__], sys.argv[1:]))
