"""The WASM viewer in a real browser: every layer view of the example
workspace with renderer=wasm, and the all-layers view of the example and of
a generated 200-element model with the viewer's tools (readable text, clear
labels, selection, find, the address, downloads), served by
`python -m borvane_c4 serve` and driven by tests/browser/check.mjs in
headless Chromium.

Screenshots of the views land in the test's tmp_path (screens/).
"""

import json

import pytest

import generated_model
from test_browser import (EXAMPLE, VIEWER_BUILT, all_layers_page, assert_clean, bookshop, browser_tools, run_checks,
                          serve, stop)

# Used as fixtures by the test below.
__all__ = ["bookshop", "browser_tools"]

NARROW = {"width": 390, "height": 844}


@pytest.fixture
def viewer_built():
    if not VIEWER_BUILT:
        pytest.skip("the WASM viewer is not built: make build needs clang for wasm32-wasi with libc++ "
                    "(scripts/install-deps.sh installs it)")


def test_every_view_draws_with_the_wasm_viewer(viewer_built, browser_tools, bookshop, tmp_path):
    proc, base = serve(bookshop, browser_tools["mermaid"])
    try:
        pages = [
            # payment-provider is the one box with an https url.
            {"name": "wasm-context", "path": "/?layer=context&renderer=wasm", "kind": "wasm-view",
             "hover": "payment-provider", "open": True, "zoom": True},
            {"name": "wasm-container", "path": "/?layer=container&parent=bookshop&renderer=wasm", "kind": "wasm-view",
             "hover": "shop-api"},
            {"name": "wasm-component", "path": "/?layer=component&parent=shop-api&renderer=wasm",
             "kind": "wasm-view"},
            {"name": "wasm-code", "path": "/?layer=code&parent=orders&renderer=wasm", "kind": "wasm-view",
             "hover": "OrderService", "zoom": True},
            {"name": "wasm-narrow", "path": "/?layer=code&parent=orders&renderer=wasm", "kind": "wasm-view",
             "viewport": NARROW},
        ]
        all_layers = all_layers_page(base, "mode=all&renderer=wasm", "wasm-all")
        if all_layers["expect"] == 200:
            pages.append({**all_layers, "kind": "wasm-view"})
        report = run_checks(browser_tools, base, tmp_path, pages)
    finally:
        stop(proc)
    seen = report["by_name"]
    assert report["alarms"] == []

    for page in pages:
        view = seen[page["name"]]
        assert_clean(view)
        assert not view["statusVisible"] and view["bootStatus"] == "", view
        assert "renderer=mermaid" in view["fallbackHref"] and view["fallbackVisible"], view
        assert view["label"] == "Fit", view
        assert view["pixels"]["inked"] > view["pixels"]["total"] // 50, view  # something was drawn

    for name in ("wasm-context", "wasm-container", "wasm-code"):
        view = seen[name]
        assert view["cursor"] == "" and view["hovered"]["cursor"] == "pointer", view
        assert view["hovered"]["pixels"]["hash"] != view["pixels"]["hash"], view

    assert seen["wasm-context"]["opened"] is not None, seen["wasm-context"]
    assert seen["wasm-container"].get("opened") is None

    for name in ("wasm-context", "wasm-code"):
        view = seen[name]
        assert view["zoomedIn"]["label"] == "120%" and view["zoomedOut"]["label"] == "83%", view
        assert view["zoomedIn"]["pixels"]["hash"] != view["pixels"]["hash"], view
        assert view["reset"]["label"] == "Fit", view


# -- the viewer's tools at scale: readable text, clear labels, select, find, address, export ----------


def related_ids(relationships: list[dict], element: str) -> set[str]:
    """The elements at the other ends of an element's relationships."""
    return ({r["to_id"] for r in relationships if r["from_id"] == element}
            | {r["from_id"] for r in relationships if r["to_id"] == element}) - {element}


def bookshop_case(bookshop):
    model = json.loads((EXAMPLE / "model.json").read_text())
    tools = {"zooms": [["orders", 0.6], ["OrderService", 1.0], ["OrderService", 2.0]], "select": "OrderService",
             "edge": "orders-charge", "click": "PaymentGateway", "search": "warehouse sys"}
    expect = {"related": related_ids(model["relationships"], "OrderService"), "ends": ["OrderService", "PaymentGateway"],
              "found": "warehouse",
              "top": ["Bookshop", "Warehouse system", "Customer", "Store admin"]}
    return bookshop, tools, expect


def generated_case(tmp_path):
    elements, relationships = generated_model.nested_model(200, seed=1)
    docs = generated_model.write_docs(tmp_path / "generated", 200, seed=1)
    leaf = "sys0c0k0x0"
    tools = {"zooms": [["sys0", 0.3], ["sys0c0", 0.6], [leaf, 1.5]], "select": leaf, "edge": relationships[0]["id"],
             "click": "sys1c1k1x0", "search": "sys2c1k2x1"}
    systems = [e["name"] for e in elements if e["kind"] == "software_system"]
    expect = {"related": related_ids(relationships, leaf), "found": "sys2c1k2x1", "top": systems,
              "ends": [relationships[0]["from_id"], relationships[0]["to_id"]]}
    return docs, tools, expect


@pytest.mark.parametrize("model", ["bookshop", "generated"])
def test_the_viewer_reads_finds_follows_and_exports_at_scale(model, viewer_built, browser_tools, request, tmp_path):
    if model == "bookshop":
        docs, tools, expect = bookshop_case(request.getfixturevalue("bookshop"))
    else:
        docs, tools, expect = generated_case(tmp_path)
    proc, base = serve(docs, browser_tools["mermaid"])
    try:
        page = {"name": f"tools-{model}", "path": "/?mode=all&renderer=wasm", "kind": "wasm-view", "tools": tools}
        report = run_checks(browser_tools, base, tmp_path, [page])
    finally:
        stop(proc)
    view = report["by_name"][page["name"]]
    assert_clean(view)
    assert not view["statusVisible"] and view["bootStatus"] == "", view
    seen = view["tools"]

    # Every text drawn is readable, every label covers nothing, at fit, at each zoom and with a selection.
    for frame in [seen["fit"], *seen["zooms"], seen["selectFrame"], seen["edgeFrame"], seen["found"]]:
        assert frame["texts"] and frame["minText"] >= 9 - 1e-6, frame
        assert frame["covered"] == {"box": [], "port": [], "label": []}, frame
    # Labels show where they can be read (the zoom may be bounded below that).
    if any(frame["scale"] >= 0.9 for frame in seen["zooms"]):
        assert any(frame["labels"] > 0 for frame in seen["zooms"]), seen["zooms"]
    # The top level can be read at fit.
    for name in expect["top"]:
        assert any(name.split()[0] in text for text in seen["fit"]["texts"]), (name, seen["fit"]["texts"])

    # Selecting by id lists the elements at the other ends; Escape clears; a click selects.
    assert seen["select"]["selected"] == tools["select"], seen["select"]
    assert set(seen["select"]["panel"]) == expect["related"], seen["select"]
    assert seen["select"]["panelVisible"] and "sel=" + tools["select"] in seen["select"]["hash"], seen["select"]
    assert seen["edge"] == {"selected": tools["edge"], "panel": expect["ends"]}, seen["edge"]
    assert seen["escaped"] == {"selected": None, "panelVisible": False, "hash": seen["escaped"]["hash"]}, seen
    assert "sel=" not in seen["escaped"]["hash"], seen["escaped"]
    assert seen["clicked"] == tools["click"], seen

    # Find: "/" focuses the field, Enter zooms to the first match and selects it.
    assert seen["searchFocused"] == "c4-search", seen
    assert seen["searchListed"][0] == expect["found"], seen["searchListed"]
    assert seen["found"]["selected"] == expect["found"], seen["found"]
    assert seen["found"]["scale"] != pytest.approx(seen["found"]["before"]), seen["found"]

    # The address brings the same view back.
    reloaded, found = seen["reloaded"], seen["found"]
    assert reloaded["hash"] == found["hash"] and reloaded["selected"] == found["selected"], (reloaded, found)
    assert reloaded["scale"] == pytest.approx(found["scale"], rel=1e-3), (reloaded, found)

    # The downloads: an SVG with one element per drawn box, a PNG, the whole drawing.
    assert seen["svg"]["name"].endswith(".svg") and seen["svg"]["parsed"], seen["svg"]
    assert seen["svg"]["dataNodes"] == seen["svg"]["boxes"] > 0, seen["svg"]
    assert seen["png"]["name"].endswith(".png") and seen["png"]["signature"] == "PNG" and seen["png"]["size"] > 1000
    assert seen["wholeSvg"]["size"] > 0, seen["wholeSvg"]
