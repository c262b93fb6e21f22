"""Frame times of the WASM viewer's render_scene in headless Chromium.

Three scenes of about 2,000 elements: the container grid and the code view
as get_scene draws them for a generated model, and a nested all-layers
scene made up here in the scene JSON format (frames three deep, routed
edges with ports and labels). Each is drawn at the stage's fit zoom and at
8 times that, on a 1280 x 744 canvas (the nested one also at device pixel
ratio 2); a frame is render_scene plus a one-pixel readback, so the canvas
is rasterised inside the time. Needs the built viewer, chromium and
the browser tests' npm packages (installed here when missing).
"""

from __future__ import annotations

import functools
import http.server
import json
import shutil
import subprocess
import tempfile
import threading
from pathlib import Path

from borvane_c4 import _native
from borvane_c4.viewer_files import VIEWER_DIR

ROOT = Path(__file__).resolve().parents[1]
HERE = Path(__file__).resolve().parent / "viewer"
BROWSER_TESTS = ROOT / "tests" / "browser"
ELEMENTS = 2000


def model_toml() -> str:
    """model.toml of 2,000 containers in one system and 2,000 classes in one component, the
    containers chained by relationships; written directly, as element writes one by one
    would rewrite the file 4,000 times."""
    out = ['workspace_id = "sidecar"\n']

    def element(id_, kind, name, parent=None, members=False):
        out.append(f'[[elements]]\nid = "{id_}"\nworkspace_id = "sidecar"\nkind = "{kind}"\n'
                   + (f'parent_id = "{parent}"\n' if parent else "") + f'name = "{name}"\n')
        if members:
            out.append('[[elements.members]]\nkind = "field"\nvisibility = "+"\nname = "id"\ntype = "int"\n')
            out.append('[[elements.members]]\nkind = "method"\nvisibility = "+"\nname = "run"\nreturn_type = "bool"\n')

    element("sys", "software_system", "System")
    element("api", "container", "API", "sys")
    element("core", "component", "Core", "api")
    for i in range(ELEMENTS):
        element(f"c{i}", "container", f"Container {i}", "sys")
        element(f"k{i}", "code", f"Class{i}", "core", members=True)
    for i in range(ELEMENTS - 1):
        out.append(f'[[relationships]]\nid = "r{i}"\nworkspace_id = "sidecar"\nfrom_id = "c{i}"\n'
                   f'to_id = "c{i + 1}"\ndescription = "Calls the next one"\n')
    return "\n".join(out)


def layer_and_code_scenes(tmp: Path) -> dict[str, str]:
    """get_scene of the container layer and of the code view of that model."""
    docs = tmp / "repo" / "docs"
    docs.mkdir(parents=True)
    subprocess.run(["git", "init", "-q", "-b", "main", str(tmp / "repo")], check=True)
    (docs / "model.toml").write_text(model_toml(), encoding="utf-8")
    _native.init(str(tmp / "data"))
    _native.bind_docs(str(docs))
    return {"layer-grid": _native.get_scene("layer", "container", "sys"),
            "code-view": _native.get_scene("layer", "code", "core")}


def nested_scene() -> str:
    """8 systems x 5 containers x 5 components x 9 classes (2,048 boxes), 2,400 routed edges: 1,200 between
    neighbouring classes and 1,200 more from classes of one component to the same classes of the next."""
    nodes, edges, ports = [], [], []
    leaf_w, leaf_h, pad, band = 180, 88, 16, 34

    def frame(id_, kind, layer, name, parent, depth, x, y, w, h):
        nodes.append({"id": id_, "kind": kind, "layer": layer, "name": name, "parent_id": parent, "group": True,
                      "depth": depth, "x": x, "y": y, "w": w, "h": h, "members": [], "stereotype": None})

    comp_w, comp_h = 3 * leaf_w + 4 * pad, band + 3 * leaf_h + 4 * pad
    cont_w, cont_h = 3 * comp_w + 4 * pad, band + 2 * comp_h + 3 * pad
    sys_w, sys_h = 2 * cont_w + 3 * pad, band + 3 * cont_h + 4 * pad
    for s in range(8):
        sx, sy = 40 + (s % 4) * (sys_w + 40), 40 + (s // 4) * (sys_h + 40)
        frame(f"s{s}", "software_system", "context", f"System {s}", None, 0, sx, sy, sys_w, sys_h)
        for c in range(5):
            cx, cy = sx + pad + (c % 2) * (cont_w + pad), sy + band + pad + (c // 2) * (cont_h + pad)
            frame(f"s{s}c{c}", "container", "container", f"Container {c}", f"s{s}", 1, cx, cy, cont_w, cont_h)
            for m in range(5):
                mx, my = cx + pad + (m % 3) * (comp_w + pad), cy + band + pad + (m // 3) * (comp_h + pad)
                comp = f"s{s}c{c}m{m}"
                frame(comp, "component", "component", f"Component {m}", f"s{s}c{c}", 2, mx, my, comp_w, comp_h)
                for k in range(9):
                    kx, ky = mx + pad + (k % 3) * (leaf_w + pad), my + band + pad + (k // 3) * (leaf_h + pad)
                    nodes.append({"id": f"{comp}k{k}", "kind": "code", "layer": "code", "name": f"Class{k}",
                                  "parent_id": comp, "group": False, "depth": 3, "x": kx, "y": ky, "w": leaf_w,
                                  "h": leaf_h, "members": ["+id: int", "+run(): bool"],
                                  "stereotype": "Interface" if k == 4 else None})
                    if k % 3 != 2:  # to the right-hand neighbour, with a port at each end
                        a, b = (kx + leaf_w, ky + leaf_h / 2), (kx + leaf_w + pad, ky + leaf_h / 2 + 20)
                        eid = f"{comp}e{k}"
                        ports.extend([{"id": eid + "a", "node_id": f"{comp}k{k}", "x": a[0], "y": a[1]},
                                      {"id": eid + "b", "node_id": f"{comp}k{k + 1}", "x": b[0], "y": b[1]}])
                        edges.append({"id": eid, "from": f"{comp}k{k}", "to": f"{comp}k{k + 1}", "label": "uses",
                                      "points": [list(a), [a[0] + 8, a[1]], [a[0] + 8, b[1]], list(b)],
                                      "from_port": eid + "a", "to_port": eid + "b", "label_x": a[0] - 40,
                                      "label_y": a[1] - 14, "edge_kind": ["assoc", "extends", "implements",
                                                                          "composition", "aggregation"][k % 5]})
    # From the classes of a component to the same classes of the next component, up to 2,400 routes.
    tops = [[n for n in nodes if n["id"].endswith(f"k{k}")] for k in range(9)]
    for a, b in [pair for column in tops for pair in zip(column, column[1:])][:2400 - len(edges)]:
        start = (a["x"] + a["w"] / 2, a["y"] + a["h"])
        end = (b["x"] + b["w"] / 2, b["y"])
        middle = (start[1] + end[1]) / 2
        edges.append({"id": f"{a['id']}-{b['id']}", "from": a["id"], "to": b["id"], "label": "calls",
                      "points": [list(start), [start[0], middle], [end[0], middle], list(end)], "from_port": "",
                      "to_port": "", "label_x": start[0] + 6, "label_y": middle - 6, "edge_kind": "assoc"})
    width = max(n["x"] + n["w"] for n in nodes) + 40
    height = max(n["y"] + n["h"] for n in nodes) + 40
    return json.dumps({"mode": "all", "focus": None, "width": width, "height": height, "nodes": nodes,
                       "edges": edges, "ports": ports}, separators=(",", ":"))


def serve(scenes: dict[str, str], tmp: Path):
    """A local server for the bench page, the viewer files and the scenes."""
    site = tmp / "site"
    (site / "scenes").mkdir(parents=True)
    shutil.copytree(VIEWER_DIR, site / "wasm")
    shutil.copy(HERE / "bench.html", site / "bench.html")
    for name, text in scenes.items():
        (site / "scenes" / f"{name}.json").write_text(text, encoding="utf-8")
    handler = type("Quiet", (http.server.SimpleHTTPRequestHandler,), {"log_message": lambda *a: None})
    handler.extensions_map = {**handler.extensions_map, ".wasm": "application/wasm", ".js": "text/javascript"}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=str(site)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def tools_missing() -> str | None:
    if not (VIEWER_DIR / "borvane_c4_wasm_bg.wasm").is_file():
        return "the WASM viewer is not built"
    if not shutil.which("chromium") or not shutil.which("node"):
        return "chromium and node are needed"
    if not (BROWSER_TESTS / "node_modules" / "playwright-core").is_dir():
        done = subprocess.run(["npm", "install", "--prefix", str(BROWSER_TESTS), "--no-audit", "--no-fund",
                               "--no-package-lock"], capture_output=True, text=True, check=False)
        if done.returncode != 0:
            return "npm install in tests/browser failed"
    return None


def viewer_rows() -> list[tuple[str, float]]:
    """Benchmark rows (name, milliseconds); one explanatory row when the tools are missing."""
    missing = tools_missing()
    if missing:
        print(f"viewer benchmarks skipped: {missing}")
        return []
    with tempfile.TemporaryDirectory(prefix="borvane-c4-viewer-bench-") as tmp:
        scenes = layer_and_code_scenes(Path(tmp))
        scenes["nested-all"] = nested_scene()
        server = serve(scenes, Path(tmp))
        try:
            base = f"http://127.0.0.1:{server.server_address[1]}"
            done = subprocess.run(["node", str(HERE / "bench.mjs"), base, shutil.which("chromium"), *scenes,
                                   "--dpr2", *scenes],
                                  capture_output=True, text=True, timeout=900, check=False)
            if done.returncode != 0:
                raise RuntimeError("viewer bench failed: " + done.stderr[-2000:])
        finally:
            server.shutdown()
    rows = []
    for r in json.loads(done.stdout):
        sharp = ", device pixel ratio 2" if r["ratio"] == 2 else ""
        what = f"viewer {r['name']} ({r['nodes']:,} boxes, {r['edges']:,} edges{sharp})"
        rows.append((f"{what}: first frame, parse included", r["first"]))
        for key, zoom in (("fit", "frame at fit zoom"), ("zoom8", "frame at 8x fit zoom"),
                          ("hover", "hover redraw at fit zoom"), ("select", "selection redraw at fit zoom")):
            rows.append((f"{what}: {zoom}, median ({r[key]['drawn']:,} drawn)", r[key]["median"]))
            rows.append((f"  same, 95th percentile", r[key]["p95"]))
    return rows
