"""The all-layers scene: nested boxes for the whole model or one focus, as get_scene and the view page return it."""

import json

import pytest


def add(native, id, kind, parent=None, name=None, technology=None):
    native.upsert_element(id, kind, name or id.title(), parent, None, technology, None, None)


def scene_of(native, focus=None):
    return json.loads(native.get_scene("all", None, focus))


def by_id(scene):
    return {n["id"]: n for n in scene["nodes"]}


@pytest.fixture
def shop(bound):
    add(bound, "user", "person")
    add(bound, "admin", "person", name="Administrator of everything")
    add(bound, "shop", "software_system")
    add(bound, "bank", "external")
    add(bound, "web", "container", "shop")
    add(bound, "api", "container", "shop")
    add(bound, "orders", "component", "api")
    add(bound, "billing", "component", "api")
    add(bound, "Order", "code", "orders", technology="Struct")
    add(bound, "Repo", "code", "orders")
    add(bound, "Invoice", "code", "billing")
    bound.upsert_relationship("r1", "user", "shop", "buys")
    bound.upsert_relationship("r2", "Repo", "Invoice", "bills")
    bound.upsert_relationship("r3", "Invoice", "Order", "implements the store")
    return bound


def test_children_nest_inside_their_parents(shop):
    scene = scene_of(shop)
    nodes = by_id(scene)
    assert scene["mode"] == "all" and scene["focus"] is None
    seen = set()
    for n in scene["nodes"]:
        parent = nodes.get(n["parent_id"]) if n["parent_id"] else None
        if parent is None:
            assert n["depth"] == 0
        else:
            # A parent comes first; its children sit inside it, below the header band.
            assert parent["id"] in seen
            assert parent["group"] and n["depth"] == parent["depth"] + 1
            assert parent["x"] < n["x"] and n["x"] + n["w"] < parent["x"] + parent["w"]
            assert parent["y"] + 48 <= n["y"] and n["y"] + n["h"] < parent["y"] + parent["h"]
        assert n["x"] >= 24
        seen.add(n["id"])
    # The target of an implements relationship becomes an interface, whatever
    # its technology says; otherwise the technology names the stereotype.
    assert nodes["Order"]["stereotype"] == "Interface"
    assert nodes["Repo"]["stereotype"] is None
    assert nodes["Order"]["layer"] == "code" and not nodes["Order"]["group"]
    assert scene["width"] >= max(n["x"] + n["w"] for n in scene["nodes"]) + 48
    assert scene["height"] >= max(n["y"] + n["h"] for n in scene["nodes"]) + 48


def test_persons_stand_in_a_column_left_of_the_rest(shop):
    nodes = by_id(scene_of(shop))
    user, admin, shop_box, bank = nodes["user"], nodes["admin"], nodes["shop"], nodes["bank"]
    # The model lists elements by id, so admin stands above user.
    assert user["x"] == admin["x"] and user["y"] == admin["y"] + admin["h"] + 64
    widest = max(user["w"], admin["w"])
    assert bank["x"] == admin["x"] + widest + 64
    assert shop_box["x"] == bank["x"] + bank["w"] + 64
    assert shop_box["y"] == bank["y"] == admin["y"]


def test_focus_is_drawn_inside_its_ancestors_only(shop):
    scene = scene_of(shop, "orders")
    assert scene["focus"] == "orders"
    depths = [(n["id"], n["depth"]) for n in scene["nodes"]]
    assert depths[:3] == [("shop", 0), ("api", 1), ("orders", 2)]
    assert sorted(depths[3:]) == [("Order", 3), ("Repo", 3)]


@pytest.mark.parametrize("focus, width, height", [("nobody", 480.0, 360.0), (None, 528.0, 408.0)])
def test_empty_scenes(initialized, focus, width, height):
    scene = scene_of(initialized, focus)
    assert (scene["mode"], scene["focus"], scene["width"], scene["height"]) == ("all", focus, width, height)
    assert scene["nodes"] == scene["edges"] == scene["ports"] == []


def test_self_parent_and_dangling_parents(bound):
    add(bound, "s", "software_system")
    add(bound, "me", "person", "me")  # its own parent
    add(bound, "orphan", "software_system", "gone")  # a parent that names no element
    add(bound, "blank", "software_system", "")  # an empty parent names no element either
    assert [n["id"] for n in scene_of(bound)["nodes"]] == ["s"]
    assert [n["id"] for n in scene_of(bound, "me")["nodes"]] == ["me"]
    assert [n["id"] for n in scene_of(bound, "orphan")["nodes"]] == ["orphan"]


def test_same_bytes_in_two_processes(run_fresh, repo, tmp_path):
    code = (
        "from borvane_c4 import _native as m\n"
        f"m.init({str(tmp_path / 'data')!r})\n"
        f"m.bind_docs({str(repo / 'docs')!r})\n"
        "for s in range(4):\n"
        "    m.upsert_element(f's{s}', 'software_system', f'S{s}', None, None, None, None, None)\n"
        "    for c in range(3):\n"
        "        m.upsert_element(f's{s}c{c}', 'container', f'C{c}', f's{s}', None, None, None, None)\n"
        "        m.upsert_element(f's{s}c{c}k', 'component', 'K', f's{s}c{c}', None, None, None, None)\n"
        "        m.upsert_element(f's{s}c{c}kc', 'code', 'Kc', f's{s}c{c}k', None, None, None, None)\n"
        "for s in range(4):\n"
        "    m.upsert_relationship(f'r{s}', f's{s}c0kc', f's{(s + 1) % 4}c2kc', 'talks to')\n"
        "print(m.get_scene('all', None, None))\n"
    )
    first, second = run_fresh(code), run_fresh(code)
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    assert len(json.loads(first.stdout)["nodes"]) == 40


def test_every_relationship_between_drawn_boxes_is_routed(shop):
    scene = scene_of(shop)
    nodes = by_id(scene)
    edges = {e["id"]: e for e in scene["edges"]}
    # A person using a system (two top-level trees) and code talking across components.
    assert set(edges) == {"r1", "r2", "r3"}
    for e in edges.values():
        points = e["points"]
        assert len(points) >= 2
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            assert x1 == x2 or y1 == y2, e["id"]
        for end, point in ((nodes[e["from"]], points[0]), (nodes[e["to"]], points[-1])):
            x, y = point
            on_side = x in (end["x"], end["x"] + end["w"]) and end["y"] <= y <= end["y"] + end["h"]
            on_top = y in (end["y"], end["y"] + end["h"]) and end["x"] <= x <= end["x"] + end["w"]
            assert on_side or on_top, (e["id"], point)
    assert edges["r1"]["label"] == "User \u2192 Shop\nbuys"
    assert edges["r3"]["edge_kind"] == "implements"
    ports = [p["id"] for p in scene["ports"]]
    assert len(ports) == len(set(ports))
    assert {e["from_port"] for e in edges.values()} <= set(ports)
