"""What the layout peers share: the model they lay out, the box and label sizes
they keep from our scene, the timed run of the peer program and the scene JSON
they end in.

A peer is a module with `NAME`, `missing()` (why it cannot run here, or None),
`command(model)` (the program's argv and its standard input) and
`to_scene(model, output)` (our scene JSON from the program's output). Only the
peer program is timed, not the conversions around it.
"""

import json
import resource
import subprocess
import sys
import time
from collections import defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import scene_quality  # noqa: E402

# A leaf missing from our scene gets the size of a plain card.
DEFAULT_LEAF = (200.0, 88.0)
# Room a group keeps above its children for its title, and on its other sides.
GROUP_TITLE = 48.0
GROUP_INSET = 24.0


class Model:
    """A dumped model with the sizes and labels of our scene of it."""

    def __init__(self, model, our_scene):
        self.elements = model["elements"]
        self.by_id = {e["id"]: e for e in self.elements}
        self.relationships = [r for r in model["relationships"]
                              if r["from"] in self.by_id and r["to"] in self.by_id and r["from"] != r["to"]]
        self.parent = {e["id"]: e["parent_id"] if e.get("parent_id") in self.by_id else None for e in self.elements}
        self.children = defaultdict(list)
        for e in self.elements:
            self.children[self.parent[e["id"]]].append(e["id"])
        self.our_nodes = {n["id"]: n for n in our_scene.get("nodes") or []}
        our_labels = {e["id"]: e.get("label") or "" for e in our_scene.get("edges") or []}
        self.labels = {r["id"]: our_labels.get(r["id"], r.get("description") or "") for r in self.relationships}

    @classmethod
    def load(cls, model_path, scene_path):
        with open(model_path, encoding="utf-8") as m, open(scene_path, encoding="utf-8") as s:
            return cls(json.load(m), json.load(s))

    def is_group(self, element_id):
        return bool(self.children.get(element_id))

    def leaf_size(self, element_id):
        """(w, h) of the element's box in our scene, so both draw the same cards."""
        node = self.our_nodes.get(element_id)
        return (float(node["w"]), float(node["h"])) if node else DEFAULT_LEAF

    def label(self, relationship_id):
        """The label our scene draws for the relationship (its description otherwise)."""
        return self.labels.get(relationship_id, "")

    def ancestors(self, element_id):
        """Ids of the element's ancestors, nearest first; a cycle ends the walk."""
        result, seen = [], {element_id}
        current = self.parent.get(element_id)
        while current is not None and current not in seen:
            result.append(current)
            seen.add(current)
            current = self.parent.get(current)
        return result

    def tree_order(self):
        """(id, depth) of every element, each parent before its children."""
        order, stack, seen = [], [(e, 0) for e in reversed(self.children[None])], set()
        while stack:
            element_id, depth = stack.pop()
            if element_id in seen:
                continue
            seen.add(element_id)
            order.append((element_id, depth))
            stack.extend((c, depth + 1) for c in reversed(self.children.get(element_id, [])))
        return order


def label_size(text):
    """(w, h) of the label box the quality checker measures for this text."""
    left, top, right, bottom = scene_quality.label_box(0.0, 0.0, text)
    return right - left, bottom - top


def label_anchor(left, top):
    """The anchor (left end of the first baseline) of a label box at (left, top)."""
    box = scene_quality.label_box(0.0, 0.0, "")
    return left - box[0], top - box[1]


def scene(model, boxes, routes, label_tops, width, height):
    """Scene JSON of a peer's layout.

    boxes: element id -> (x, y, w, h); routes: relationship id -> polyline;
    label_tops: relationship id -> top-left corner of its label box. Every
    route end becomes a port, as our scene has a port where a route meets its
    box. Elements without a box are left out, with their edges.
    """
    nodes = []
    for element_id, depth in model.tree_order():
        if element_id not in boxes:
            continue
        e = model.by_id[element_id]
        x, y, w, h = boxes[element_id]
        nodes.append({"id": element_id, "kind": e["kind"], "layer": e["kind"], "name": e["name"],
                      "parent_id": e.get("parent_id"), "group": model.is_group(element_id), "depth": depth,
                      "x": x, "y": y, "w": w, "h": h, "members": [], "stereotype": None})
    edges, ports = [], []
    for r in model.relationships:
        if r["from"] not in boxes or r["to"] not in boxes:
            continue
        points = routes.get(r["id"]) or []
        ends = [f"{r['id']}:from", f"{r['id']}:to"] if points else ["", ""]
        if points:
            ports.append({"id": ends[0], "node_id": r["from"], "x": points[0][0], "y": points[0][1]})
            ports.append({"id": ends[1], "node_id": r["to"], "x": points[-1][0], "y": points[-1][1]})
        label = model.label(r["id"]) if r["id"] in label_tops else ""
        anchor = label_anchor(*label_tops[r["id"]]) if label else (0.0, 0.0)
        edges.append({"id": r["id"], "from": r["from"], "to": r["to"], "label": label,
                      "points": [[x, y] for x, y in points], "from_port": ends[0], "to_port": ends[1],
                      "label_x": anchor[0], "label_y": anchor[1], "edge_kind": "assoc"})
    return {"mode": "all", "focus": None, "width": width, "height": height,
            "nodes": nodes, "edges": edges, "ports": ports}


def run_timed(argv, input_text, timeout):
    """Runs a program; returns (standard output, wall seconds, processor seconds).

    Processor seconds are those of the program and its children, user and
    system. Raises subprocess.CalledProcessError or subprocess.TimeoutExpired.
    """
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(argv, input=input_text, capture_output=True, text=True, timeout=timeout, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return done.stdout, wall, cpu


def lay_out(peer, model, timeout):
    """(scene, wall seconds, processor seconds) of the peer on the model."""
    argv, input_text = peer.command(model)
    output, wall, cpu = run_timed(argv, input_text, timeout)
    return peer.to_scene(model, output), wall, cpu


def main(peer, argv):
    """Command line of a peer: MODEL.json OUR_SCENE.json OUT.json."""
    if len(argv) != 3:
        print(f"usage: {Path(sys.argv[0]).name} MODEL.json OUR_SCENE.json OUT.json", file=sys.stderr)
        return 2
    reason = peer.missing()
    if reason:
        print(f"{peer.NAME}: skipped ({reason})")
        return 0
    result, wall, cpu = lay_out(peer, Model.load(argv[0], argv[1]), timeout=None)
    with open(argv[2], "w", encoding="utf-8") as f:
        json.dump(result, f)
    print(f"{peer.NAME}: {wall:.2f} s wall, {cpu:.2f} s processor -> {argv[2]}")
    return 0
