"""The elkjs peer: ELK's layered layout of the whole model, hierarchical.

Children are laid out inside their parents in one run over the whole tree
(hierarchy handling INCLUDE_CHILDREN), edges are routed orthogonally and may
start or end on groups, leaves keep the size of our cards and groups keep
room for a title. ELK writes all coordinates relative to the root, so nodes,
routes and labels come back absolute.

    python3 bench/peers/elk_peer.py MODEL.json OUR_SCENE.json OUT.json
"""

import json
import shutil
import sys
from pathlib import Path

import peer_scene

NAME = "elk"
HERE = Path(__file__).resolve().parent
SCRIPT = HERE / "elk_layout.js"

ROOT_OPTIONS = {
    "elk.algorithm": "layered",
    "elk.edgeRouting": "ORTHOGONAL",
    "elk.hierarchyHandling": "INCLUDE_CHILDREN",
    "elk.edgeLabels.placement": "CENTER",
    "elk.json.shapeCoords": "ROOT",
    "elk.json.edgeCoords": "ROOT",
}
GROUP_OPTIONS = {
    "elk.padding": f"[top={peer_scene.GROUP_TITLE},left={peer_scene.GROUP_INSET},"
                   f"bottom={peer_scene.GROUP_INSET},right={peer_scene.GROUP_INSET}]",
}


def missing():
    if shutil.which("node") is None:
        return "node not found"
    if not (HERE / "node_modules" / "elkjs").is_dir():
        return "elkjs not installed (npm ci in bench/peers)"
    return None


def command(model):
    return ["node", str(SCRIPT)], json.dumps(elk_graph(model))


def elk_graph(model):
    """The model as an ELK graph: groups hold their children, each edge sits in
    the lowest group that holds both of its ends."""
    graph = {"id": "__root__", "layoutOptions": ROOT_OPTIONS, "children": [], "edges": []}
    holders = {None: graph}
    for element_id, _depth in model.tree_order():
        if model.is_group(element_id):
            node = {"id": element_id, "layoutOptions": GROUP_OPTIONS, "children": [], "edges": []}
        else:
            w, h = model.leaf_size(element_id)
            node = {"id": element_id, "width": w, "height": h}
        holders[model.parent[element_id]]["children"].append(node)
        holders[element_id] = node
    for r in model.relationships:
        edge = {"id": r["id"], "sources": [r["from"]], "targets": [r["to"]]}
        label = model.label(r["id"])
        if label.strip():
            w, h = peer_scene.label_size(label)
            edge["labels"] = [{"id": r["id"] + ":label", "text": label, "width": w, "height": h}]
        holders[edge_holder(model, r["from"], r["to"])]["edges"].append(edge)
    return graph


def edge_holder(model, a, b):
    """The group an edge between a and b belongs in: the nearest one holding
    both, or the outer end itself when one end holds the other."""
    up_a, up_b = model.ancestors(a), set(model.ancestors(b))
    if a in up_b:
        return a
    if b in up_a:
        return b
    return next((g for g in up_a if g in up_b), None)


def to_scene(model, output):
    laid_out = json.loads(output)
    boxes, routes, label_tops = {}, {}, {}
    stack = [laid_out]
    while stack:
        node = stack.pop()
        if node is not laid_out:
            boxes[node["id"]] = (node["x"], node["y"], node["width"], node["height"])
        stack.extend(node.get("children") or [])
        for edge in node.get("edges") or []:
            routes[edge["id"]] = route(edge)
            placed = [lb for lb in edge.get("labels") or [] if "x" in lb and "y" in lb]
            if placed:
                label_tops[edge["id"]] = (placed[0]["x"], placed[0]["y"])
    return peer_scene.scene(model, boxes, routes, label_tops, laid_out["width"], laid_out["height"])


def route(edge):
    """The polyline of an edge's sections, joined where one ends and the next starts."""
    points = []
    for section in edge.get("sections") or []:
        for p in [section["startPoint"], *(section.get("bendPoints") or []), section["endPoint"]]:
            if not points or points[-1] != (p["x"], p["y"]):
                points.append((p["x"], p["y"]))
    return points


if __name__ == "__main__":
    sys.exit(peer_scene.main(sys.modules[__name__], sys.argv[1:]))
