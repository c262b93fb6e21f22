"""The layout peers' converters of `make bench`: the graph each peer gets and
the scene made of its output, on small hand-written outputs (no peer runs)."""

import json
import sys
from pathlib import Path

import pytest

PEERS = Path(__file__).resolve().parents[2] / "bench" / "peers"
sys.path.insert(0, str(PEERS))

import compare  # noqa: E402
import dot_peer  # noqa: E402
import elk_peer  # noqa: E402
import peer_scene  # noqa: E402
from peer_scene import scene_quality  # noqa: E402


def element(id, kind, parent=None):
    return {"id": id, "kind": kind, "name": id.upper(), "parent_id": parent}


def our_node(id, w, h):
    return {"id": id, "x": 0.0, "y": 0.0, "w": w, "h": h}


# System s holds containers c1 and c2, c1 holds component k; system t and
# person p stand beside s.
MODEL = {
    "elements": [element("s", "software_system"), element("c1", "container", "s"), element("k", "component", "c1"),
                 element("c2", "container", "s"), element("t", "software_system"), element("p", "person")],
    "relationships": [
        {"id": "inside", "from": "k", "to": "c2", "description": "calls"},
        {"id": "up", "from": "k", "to": "s", "description": "reports to"},
        {"id": "across", "from": "p", "to": "k", "description": "uses"},
        {"id": "groups", "from": "s", "to": "t", "description": ""},
    ],
}
OUR_SCENE = {
    "nodes": [our_node("k", 150.0, 72.0), our_node("c2", 180.0, 88.0), our_node("t", 210.0, 88.0)],
    "edges": [{"id": "inside", "label": "K → C2\ncalls"}, {"id": "groups", "label": ""}],
}


@pytest.fixture
def model():
    return peer_scene.Model(MODEL, OUR_SCENE)


def test_elk_graph_nests_groups_and_keeps_our_sizes(model):
    graph = elk_peer.elk_graph(model)
    nodes, holders = {}, {}
    stack = [graph]
    while stack:
        node = stack.pop()
        nodes[node["id"]] = node
        for edge in node.get("edges", []):
            holders[edge["id"]] = node["id"]
        stack.extend(node.get("children", []))
    assert [c["id"] for c in nodes["s"]["children"]] == ["c1", "c2"]
    assert (nodes["k"]["width"], nodes["k"]["height"]) == (150.0, 72.0)
    assert (nodes["p"]["width"], nodes["p"]["height"]) == peer_scene.DEFAULT_LEAF  # not in our scene
    assert "width" not in nodes["c1"] and "elk.padding" in nodes["c1"]["layoutOptions"]
    # An edge lies in the lowest group holding both ends, or in the end that
    # holds the other.
    assert holders == {"inside": "s", "up": "s", "across": "__root__", "groups": "__root__"}
    edges = {e["id"]: e for node in nodes.values() for e in node.get("edges", [])}
    label = edges["inside"]["labels"][0]
    assert label["text"] == "K → C2\ncalls"
    assert (label["width"], label["height"]) == peer_scene.label_size("K → C2\ncalls")
    assert "labels" not in edges["groups"]
    assert edges["across"]["labels"][0]["text"] == "uses"  # no label in our scene: the description


def test_elk_output_becomes_an_absolute_scene(model):
    laid_out = {"id": "__root__", "width": 800.0, "height": 600.0, "children": [
        {"id": "s", "x": 10.0, "y": 10.0, "width": 400.0, "height": 300.0, "children": [
            {"id": "c1", "x": 30.0, "y": 60.0, "width": 200.0, "height": 150.0,
             "children": [{"id": "k", "x": 50.0, "y": 110.0, "width": 150.0, "height": 72.0}]},
            {"id": "c2", "x": 250.0, "y": 60.0, "width": 180.0, "height": 88.0}],
         "edges": [{"id": "inside", "sections": [
             {"startPoint": {"x": 200.0, "y": 140.0}, "bendPoints": [{"x": 220.0, "y": 140.0}],
              "endPoint": {"x": 220.0, "y": 100.0}},
             {"startPoint": {"x": 220.0, "y": 100.0}, "endPoint": {"x": 250.0, "y": 100.0}}],
             "labels": [{"x": 215.0, "y": 110.0, "width": 40.0, "height": 24.0}]}]},
        {"id": "t", "x": 500.0, "y": 10.0, "width": 210.0, "height": 88.0},
        {"id": "p", "x": 500.0, "y": 300.0, "width": 200.0, "height": 88.0}],
        "edges": [{"id": "groups", "sections": []}]}
    scene = elk_peer.to_scene(model, json.dumps(laid_out))
    assert [n["id"] for n in scene["nodes"]] == ["s", "c1", "k", "c2", "t", "p"]
    nodes = {n["id"]: n for n in scene["nodes"]}
    assert (nodes["k"]["x"], nodes["k"]["depth"], nodes["c1"]["group"]) == (50.0, 2, True)
    edges = {e["id"]: e for e in scene["edges"]}
    assert edges["inside"]["points"] == [[200.0, 140.0], [220.0, 140.0], [220.0, 100.0], [250.0, 100.0]]
    assert (edges["inside"]["label_x"], edges["inside"]["label_y"]) == (217.0, 118.5)
    assert edges["groups"]["points"] == [] and edges["groups"]["label"] == ""
    ports = {p["id"]: (p["node_id"], p["x"], p["y"]) for p in scene["ports"]}
    assert ports == {"inside:from": ("k", 200.0, 140.0), "inside:to": ("c2", 250.0, 100.0)}
    assert scene_quality.measure(scene)["ends_off_border"] == 0


def test_dot_graph_runs_group_edges_to_their_cluster(model):
    text = dot_peer.dot_graph(model)
    assert 'subgraph "cluster_s" {' in text and 'subgraph "cluster_c1" {' in text
    assert '"anchor__s" [shape=point' in text and '"anchor__c1"' not in text  # only linked groups get one
    assert '"k" [label="K", width=2.0833, height=1.0000];' in text
    # Cut at the cluster's frame, except where the other end lies inside it.
    assert '"anchor__s" -> "t" [id="groups", ltail="cluster_s"];' in text
    assert '"k" -> "anchor__s" [id="up", label=' in text and 'lhead' not in line_of(text, 'id="up"')
    assert 'fixedsize="true" width="39" height="24"><tr><td>K → C2<br/>calls</td>' in line_of(text, 'id="inside"')


def line_of(text, part):
    return next(line for line in text.splitlines() if part in line)


def test_dot_output_becomes_a_scene_with_y_down(model):
    # dot's y grows upwards in a drawing 300 high; k is a 100 x 50 card at
    # (50, 200), p at (250, 20); the edge p -> k curves and ends in an arrow.
    def box(x0, y0, x1, y1):
        return [{"op": "c"}, {"op": "p", "points": [[x0, y0], [x0, y1], [x1, y1], [x1, y0]]}]

    laid_out = {
        "bb": "0,0,400,300",
        "objects": [
            {"name": "cluster_s", "bb": "10,10,210,290", "_draw_": box(10, 10, 210, 290)},
            {"name": "cluster_c1", "bb": "20,20,200,270", "_draw_": box(20, 20, 200, 270)},
            {"name": "k", "_draw_": box(50, 200, 150, 250)},
            {"name": "p", "_draw_": box(250, 20, 350, 70)},
            {"name": "anchor__s", "_draw_": [{"op": "e", "rect": [0, 0, 1, 1]}]},
        ],
        "edges": [{"id": "across", "tail": 2, "head": 3, "lp": "200,150",
                   "_draw_": [{"op": "b", "points": [[250, 45], [200, 45], [200, 225], [160, 225]]}],
                   "_hdraw_": [{"op": "P", "points": [[160, 221], [150, 225], [160, 229]]}]}],
    }
    scene = dot_peer.to_scene(model, json.dumps(laid_out))
    nodes = {n["id"]: (n["x"], n["y"], n["w"], n["h"]) for n in scene["nodes"]}
    assert nodes == {"s": (10, 10, 200, 280), "c1": (20, 30, 180, 250), "k": (50, 50, 100, 50),
                     "p": (250, 230, 100, 50)}
    route = next(e for e in scene["edges"] if e["id"] == "across")["points"]
    assert route[0] == [250, 255] and route[-2] == [160, 75] and route[-1] == [150, 75]
    assert len(route) > 4  # the curve is flattened
    assert scene_quality.measure(scene)["ends_off_border"] == 0
    w, h = peer_scene.label_size("uses")
    anchor = peer_scene.label_anchor(200 - w / 2, 150 - h / 2)
    across = next(e for e in scene["edges"] if e["id"] == "across")
    assert (across["label"], across["label_x"], across["label_y"]) == ("uses", *anchor)
    assert (scene["width"], scene["height"]) == (400, 300)


@pytest.mark.parametrize("controls, expected", [
    (((0, 0), (10, 0), (20, 0), (30, 0)), [(30, 0)]),             # straight: the chord
    (((0, 0), (10, 0.2), (20, -0.2), (30, 0)), [(30, 0)]),        # within the tolerance
])
def test_flat_pieces_stay_one_segment(controls, expected):
    assert dot_peer.flatten(*controls) == expected


def test_curved_pieces_follow_the_curve():
    a, b, c, d = (0, 0), (0, 100), (100, 100), (100, 0)
    points = dot_peer.flatten(a, b, c, d)
    assert points[-1] == d and 2 <= len(points) <= dot_peer.MAX_PIECES
    middle = points[len(points) // 2 - 1]
    assert middle == pytest.approx((50, 75))  # the curve's midpoint at t = 1/2


def test_our_seconds_from_the_report(tmp_path):
    text = """all-layers scene (build_matryoshka + scene JSON), profile team, seed 1, processor seconds
 elements relations     nodes  loops      seconds  share per stage
      200       240       200      2       0.2080  pack 2%  route 13%
     1000      1200      1000      3       3.9590  pack 1%
all-layers scene (build_matryoshka + scene JSON), profile large, seed 1, processor seconds
 elements relations     nodes  loops      seconds  share per stage
      600       720       600      4       3.6812  pack 27%
"""
    path = tmp_path / "nested_report.txt"
    path.write_text(text)
    assert compare.our_seconds(str(path)) == {"team-200": 0.208, "team-1000": 3.959, "large-600": 3.6812}
