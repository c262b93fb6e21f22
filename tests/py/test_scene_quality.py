"""The scene quality checker counts what each measure should, on small hand-made scenes."""

import json
import math
import random
import subprocess
import sys
from pathlib import Path

import pytest

BENCH = Path(__file__).resolve().parents[2] / "bench"
sys.path.insert(0, str(BENCH))

import scene_quality  # noqa: E402


def node(id, x, y, w, h, parent=None, group=False):
    return {"id": id, "kind": "container", "layer": "container", "name": id, "parent_id": parent,
            "group": group, "depth": 0, "x": x, "y": y, "w": w, "h": h, "members": [], "stereotype": None}


def edge(id, src, dst, points, label="", label_x=0.0, label_y=0.0):
    return {"id": id, "from": src, "to": dst, "label": label, "points": [list(p) for p in points],
            "from_port": "", "to_port": "", "label_x": label_x, "label_y": label_y, "edge_kind": "assoc"}


def scene(nodes, edges, width=1000.0, height=1000.0):
    return {"mode": "all", "focus": None, "width": width, "height": height,
            "nodes": nodes, "edges": edges, "ports": []}


# Two cards a and b side by side inside frame F, a foreign card c between them,
# a foreign frame G below with a card g inside.
def base_nodes():
    return [
        node("F", 0, 0, 600, 300, group=True),
        node("a", 20, 60, 100, 80, parent="F"),
        node("c", 250, 60, 100, 80, parent="F"),
        node("b", 480, 60, 100, 80, parent="F"),
        node("G", 0, 400, 600, 300, group=True),
        node("g", 250, 460, 100, 80, parent="G"),
    ]


def test_empty_and_edgeless_scenes():
    for s in (scene([], []), scene(base_nodes(), [])):
        m = scene_quality.measure(s)
        assert m["edges"] == 0 and m["unrouted"] == 0
        assert all(m[k] == 0 for k in ("leaf_hits", "frame_hits", "label_box", "label_own", "label_label",
                                         "coincident", "crossings", "ends_off_border"))
    assert scene_quality.measure(scene(base_nodes(), [], 600, 700))["area_per_box"] == 600 * 700 / 6


@pytest.mark.parametrize("points, leaf, frame", [
    # a -> b straight through the foreign card c; F is an ancestor of both ends.
    ([(120, 100), (480, 100)], 1, 0),
    # a -> b around c, above it, inside the ancestor frame F: no fault.
    ([(70, 60), (70, 40), (530, 40), (530, 60)], 0, 0),
    # a -> b over c's top border exactly: touching does not count.
    ([(120, 60), (480, 60)], 0, 0),
    # a -> b dipping through the foreign frame G (but not its card g).
    ([(70, 140), (70, 420), (530, 420), (530, 140)], 0, 1),
    # a -> b through G and its card g.
    ([(70, 140), (70, 500), (530, 500), (530, 140)], 1, 1),
])
def test_routes_through_foreign_boxes(points, leaf, frame):
    m = scene_quality.measure(scene(base_nodes(), [edge("e", "a", "b", points)]))
    assert (m["leaf_hits"], m["frame_hits"], m["edges_hit"]) == (leaf, frame, int(leaf + frame > 0))


def test_route_into_nested_card_does_not_hit_its_frame():
    m = scene_quality.measure(scene(base_nodes(), [edge("e", "a", "g", [(70, 140), (70, 350), (300, 350), (300, 460)])]))
    assert (m["leaf_hits"], m["frame_hits"]) == (0, 0)


def test_labels_over_boxes_and_labels():
    route = [(120, 100), (480, 100)]
    # Label "ab" is 2*5.6 + 8 = 19.2 wide and 12 high, its box starting 2 left
    # and 8.5 above the anchor.
    over_c = edge("e1", "a", "b", route, "ab", 260, 100)
    over_own_end = edge("e2", "a", "b", route, "ab", 30, 100)
    in_header_of_g = edge("e3", "a", "b", route, "ab", 100, 420)
    below_header_of_g = edge("e4", "a", "b", route, "ab", 100, 600)
    blank = edge("e5", "a", "b", route, "  ", 260, 100)
    m = scene_quality.measure(scene(base_nodes(), [over_c, over_own_end, in_header_of_g, below_header_of_g, blank]))
    assert (m["label_box"], m["label_own"], m["label_label"]) == (2, 1, 0)

    first = edge("e1", "a", "b", route, "ab", 150, 200)
    overlapping = edge("e2", "a", "b", route, "ab", 160, 205)
    touching = edge("e3", "a", "b", route, "ab", 150, 212)  # shares first's bottom border
    far = edge("e4", "a", "b", route, "ab", 150, 250)
    m = scene_quality.measure(scene(base_nodes(), [first, overlapping, touching, far]))
    assert (m["label_box"], m["label_label"]) == (0, 2)  # first/overlapping, overlapping/touching


@pytest.mark.parametrize("second, runs", [
    ([(200, 150.5), (400, 150.5)], 1),   # same horizontal track, overlapping
    ([(200, 160), (400, 160)], 0),       # parallel track 10 px apart
    ([(300, 150), (500, 150)], 0),       # same track, touching at one end only
    ([(200, 150), (300, 150), (300, 250), (200, 250)], 1),
])
def test_coincident_runs(second, runs):
    first = edge("e1", "x", "y", [(100, 150), (300, 150)])
    m = scene_quality.measure(scene([], [first, edge("e2", "x", "y", second)]))
    assert (m["coincident"], m["coincident_edges"]) == (runs, runs)


def test_coincident_vertical_runs_and_own_edge_ignored():
    first = edge("e1", "x", "y", [(50, 0), (50, 150), (50, 60)])  # its own segments overlap
    second = edge("e2", "x", "y", [(50.4, 20), (50.4, 180)])
    m = scene_quality.measure(scene([], [first, second]))
    assert (m["coincident"], m["coincident_edges"]) == (2, 1)


@pytest.mark.parametrize("second, count", [
    ([(150, 0), (150, 200)], 1),         # proper crossing
    ([(150, 0), (150, 100)], 0),         # ends on the other route: a touch
    ([(100, 0), (100, 200)], 0),         # through the other route's end point
    ([(150, 0), (150, 200), (250, 200), (250, 0)], 2),
])
def test_crossings(second, count):
    # The any-angle count follows the same rule, so it agrees on orthogonal routes.
    first = edge("e1", "x", "y", [(100, 100), (300, 100)])
    m = scene_quality.measure(scene([], [first, edge("e2", "x", "y", second)]))
    assert (m["crossings"], m["crossings_all"]) == (count, count)


def quarter_circle(cx, cy, r, steps=12):
    """A right-angle arc flattened into a polyline, like a peer's curve."""
    return [(cx + r * math.cos(math.pi / 2 * i / steps), cy + r * math.sin(math.pi / 2 * i / steps))
            for i in range(steps + 1)]


@pytest.mark.parametrize("first, second, count", [
    ([(0, 0), (200, 200)], [(0, 200), (200, 0)], 1),              # an X of two diagonals
    ([(0, 0), (200, 200)], [(0, 200), (100, 100)], 0),            # ends on the other route
    ([(0, 0), (200, 200)], [(0, 10), (200, 210)], 0),             # parallel
    ([(0, 0), (200, 200)], [(0, 100), (300, 100)], 1),            # diagonal over horizontal
    # Long routes crossing exactly on a grid line are counted once.
    ([(-1000, 128), (1000, 128)], [(128, -1000), (128, 1000)], 1),
    ([(-900, -900), (900, 900)], [(-900, 900), (900, -900)], 1),
    ([(0, 0), (256, 256)], [(0, 256), (256, 0)], 1),              # on a grid corner
    ([(0, 100), (1000, 140)], [(0, 101), (1000, 139)], 1),        # at a shallow angle, far from cells' edges
    # An arc of radius 100 around (0, 0) crosses a line from its centre
    # once, and the line x + y = 120 twice (at x 22.6 and 97.4).
    (quarter_circle(0, 0, 100), [(0, 0), (150, 120)], 1),
    (quarter_circle(0, 0, 100), [(-10, 130), (130, -10)], 2),
])
def test_crossings_at_any_angle(first, second, count):
    m = scene_quality.measure(scene([], [edge("e1", "x", "y", first), edge("e2", "x", "y", second)]))
    assert m["crossings_all"] == count


def test_bends_and_diagonals():
    edges = [
        edge("e1", "x", "y", [(0, 0), (100, 0)]),                           # 0 bends
        edge("e2", "x", "y", [(0, 0), (50, 0), (50, 0), (100, 0), (100, 80), (200, 80)]),  # 2, one repeat and one straight point
        edge("e3", "x", "y", [(0, 0), (100, 100)]),                         # 0 bends, diagonal
        edge("e4", "x", "y", [(0, 0), (100, 0), (0, 0)]),                   # a reversal bends
        edge("e5", "x", "y", []),                                          # unrouted, not averaged
    ]
    m = scene_quality.measure(scene([], edges))
    assert m["bends_mean"] == pytest.approx(3 / 4)
    assert (m["non_orthogonal"], m["unrouted"]) == (1, 1)


@pytest.mark.parametrize("points, turns", [
    # A smooth right-angle curve; its chords turn 90 degrees less half a step
    # at each end.
    (quarter_circle(0, 0, 100), 11 / 12),
    ([(0, 0), (100, 100), (200, 0)], 1.0),                  # one right-angle corner between diagonals
    ([(0, 0), (100, 100), (200, 100), (300, 200)], 1.0),    # two 45 degree turns
    ([(0, 0), (100, 100), (100, 100), (200, 200)], 0.0),    # straight on through a repeated point
])
def test_curved_routes_count_quarter_turns(points, turns):
    assert scene_quality.measure(scene([], [edge("e", "x", "y", points)]))["bends_mean"] == pytest.approx(turns)


def test_labels_over_ports():
    # Label "ab" anchored at (100, 100) covers x 98..117.2, y 91.5..103.5.
    ports = [{"id": p, "node_id": "a", "x": x, "y": y} for p, x, y in
             (("inside", 110, 100), ("on border", 98, 100), ("outside", 130, 100), ("inside too", 100, 95))]
    s = scene([], [edge("e", "x", "y", [(0, 0), (10, 0)], "ab", 100, 100)])
    s["ports"] = ports
    assert scene_quality.measure(s)["label_port"] == 2


def test_outside_the_drawing_and_aspect():
    nodes = [node("in", 10, 10, 100, 80), node("left", -20, 10, 100, 80), node("edge", 900, 920, 100, 80)]
    edges = [edge("e", "in", "left", [(50, 10), (50, -30), (-10, -30), (-10, 10)], "ab", 995, 500)]
    s = scene(nodes, edges, 1000, 500)
    s["ports"] = [{"id": "p", "node_id": "in", "x": 50, "y": 10}, {"id": "q", "node_id": "left", "x": -10, "y": 10}]
    m = scene_quality.measure(s)
    # "edge" reaches y 1000 in a drawing 500 high; the label runs past x 1000.
    assert (m["outside_nodes"], m["outside_points"], m["outside_labels"], m["outside_ports"]) == (2, 3, 1, 1)
    assert m["outside"] == 7 and m["aspect"] == 2.0
    assert scene_quality.measure(scene(nodes[:1], [], 1000, 500))["outside"] == 0


@pytest.mark.parametrize("points, off", [
    ([(120, 100), (480, 100)], 0),       # right side of a to left side of b
    ([(120.8, 100), (479.5, 100)], 0),   # within 1 px
    ([(70, 140), (70, 200), (530, 200), (530, 140)], 0),  # bottom sides
    ([(125, 100), (480, 100)], 1),       # starts 5 px right of a
    ([(100, 100), (480, 100)], 1),       # starts inside a
    ([(120, 200), (480, 200)], 2),       # on the lines of the sides, beyond their extent
])
def test_route_ends_on_border(points, off):
    m = scene_quality.measure(scene(base_nodes(), [edge("e", "a", "b", points)]))
    assert m["ends_off_border"] == off


def test_parent_cycle_does_not_hang():
    nodes = [node("p", 0, 0, 300, 300, parent="q", group=True), node("q", 0, 0, 300, 300, parent="p", group=True),
             node("a", 20, 60, 50, 50, parent="p"), node("b", 200, 60, 50, 50, parent="p")]
    m = scene_quality.measure(scene(nodes, [edge("e", "a", "b", [(70, 80), (200, 80)])]))
    assert (m["leaf_hits"], m["frame_hits"]) == (0, 0)


def test_command_line_table_and_json(tmp_path):
    path = tmp_path / "s.json"
    path.write_text(json.dumps(scene(base_nodes(), [edge("e", "a", "b", [(120, 100), (480, 100)])])))
    script = str(BENCH / "scene_quality.py")
    out = subprocess.run([sys.executable, script, str(path)], capture_output=True, text=True, check=True).stdout
    header, row = out.splitlines()
    assert header.split()[0] == "scene" and "crossings" in header and row.split()[1:3] == ["6", "1"]
    out = subprocess.run([sys.executable, script, "--json", str(path)], capture_output=True, text=True, check=True).stdout
    assert json.loads(out)[str(path)]["leaf_hits"] == 1


def test_any_angle_crossings_agree_on_a_laid_out_scene(bound, monkeypatch):
    # Systems with containers and components, related at random across and
    # within them: the all-layers view routes them orthogonally, with crossings.
    monkeypatch.setenv("BORVANE_C4_ATOM_EDGES", "0")  # container and component ends, as older models have
    rng = random.Random(7)
    ids = []
    for s in range(4):
        bound.upsert_element(f"s{s}", "software_system", f"System {s}", None, None, None, None, None)
        for c in range(3):
            bound.upsert_element(f"s{s}c{c}", "container", f"Container {s}.{c}", f"s{s}", None, None, None, None)
            ids.append(f"s{s}c{c}")
            for k in range(2):
                bound.upsert_element(f"s{s}c{c}k{k}", "component", f"Component {k}", f"s{s}c{c}", None, None, None, None)
                ids.append(f"s{s}c{c}k{k}")
    for r in range(60):
        a, b = rng.sample(ids, 2)
        if not (a.startswith(b) or b.startswith(a)):
            bound.upsert_relationship(f"r{r}", a, b, "uses")
    m = scene_quality.measure(json.loads(bound.get_scene("all", None, None)))
    assert m["non_orthogonal"] == 0 and m["crossings"] > 0
    assert m["crossings_all"] == m["crossings"]
