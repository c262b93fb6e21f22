// The built viewer module in Node: it loads from its bytes, parses a known
// scene, culls viewports and hit-tests through the WebAssembly half.
//
// Usage: node --test tests/viewer/  (VIEWER_DIR names the built module's
// folder; by default the package's wasm folder).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const viewerDir = process.env.VIEWER_DIR || path.join(here, "..", "..", "python", "borvane_c4", "wasm");
const viewer = await import(pathToFileURL(path.join(viewerDir, "borvane_c4_wasm.js")).href);
await viewer.default({ module_or_path: readFileSync(path.join(viewerDir, "borvane_c4_wasm_bg.wasm")) });

const scene = readFileSync(path.join(here, "known_scene.json"), "utf8");
const other = JSON.stringify({ nodes: [{ id: "only", x: 0, y: 0, w: 10, h: 10 }], edges: [], ports: [] });

test("answers the interface the page expects", () => {
  assert.equal(viewer.preferred_backend(), "canvas2d");
  assert.equal(typeof viewer.render_scene, "function");
});

test("culls to the viewport, in drawing order", () => {
  assert.deepEqual(viewer.visible_ids(scene, -10, -10, 6000, 6000),
    ["node:sys", "node:a", "node:b", "node:c", "node:far", "edge:e1", "edge:e2", "port:p1"]);
  assert.deepEqual(viewer.visible_ids(scene, 4900, 4900, 5200, 5200), ["node:far"]);
  assert.deepEqual(viewer.visible_ids(scene, 0, 190, 150, 280), ["node:sys", "node:c", "edge:e2"]);
});

test("hit-tests boxes and edges", () => {
  const nodes = [[30, 60, "a"], [120, 110, "a"], [300, 100, "b"], [200, 150, ""], [5050, 5030, "far"]];
  for (const [x, y, id] of nodes) assert.equal(viewer.hit_test_node(scene, x, y), id, `${x},${y}`);
  const edges = [[180, 84, 5, "e1"], [180, 90, 5, ""], [170, 66, 0, "e1"], [73, 130, 5, "e2"], [117, 80, 5, ""]];
  for (const [x, y, tolerance, id] of edges) assert.equal(viewer.hit_test_edge(scene, x, y, tolerance), id, `${x},${y}`);
});

test("follows the scene text it is given", () => {
  assert.equal(viewer.hit_test_node(other, 5, 5), "only");
  assert.equal(viewer.hit_test_node(scene, 5, 5), "");
  assert.equal(viewer.hit_test_node(scene, 30, 60), "a");
});

test("ids come back exactly, whatever their characters", () => {
  const ids = ["caf\u00e9 \u{1F600}", "<b>\"x\"</b>", ""];
  const text = JSON.stringify({ mode: "layer", nodes: ids.map((id, i) => ({ id, x: 100 * i, y: 0, w: 50, h: 50 })),
    edges: [{ id: ids[0], from: ids[0], to: ids[1], label: "\u{1F600}", points: [] }], ports: [] });
  ids.forEach((id, i) => assert.equal(viewer.hit_test_node(text, 100 * i + 25, 25), id));
  assert.equal(viewer.hit_test_edge(text, 75, 25, 2), ids[0]);
});

test("a broken scene fails with the reader's message, and the next good one works", () => {
  assert.throws(() => viewer.hit_test_node('{"nodes":[', 0, 0), /scene JSON: unexpected end at byte 10/);
  assert.throws(() => viewer.hit_test_node("[]", 0, 0), /not a JSON object/);
  assert.equal(viewer.hit_test_node(scene, 30, 60), "a");
});

test("frames come back as the draw list, with readable texts and their own spans", async () => {
  const { module, output } = await import(pathToFileURL(path.join(viewerDir, "viewer_module.js")).href);
  const { readFrame, drawnItems, ROLE } = await import(pathToFileURL(path.join(viewerDir, "frame_replay.js")).href);
  viewer.visible_ids(scene, 0, 0, 0, 0);
  const w = module();
  for (const scale of [0.1, 0.4, 1, 3]) {
    const camera = { scale, tx: 10, ty: 10, width: 1280, height: 800 };
    const count = w.viewer_draw(scale, 10, 10, 1280, 800);
    const frame = readFrame(count, true);
    const texts = drawnItems(frame, camera, new Set([ROLE.name, ROLE.caption, ROLE.labelText]), () => 0);
    for (const t of texts) assert.ok(t.size >= 9 - 1e-9, `${t.text} at ${scale}: ${t.size}`);
    const boxes = drawnItems(frame, camera, new Set([ROLE.frame, ROLE.card, ROLE.classBox, ROLE.summary]), () => 0);
    const svg = output(w.viewer_frame_svg());
    assert.equal((svg.match(/data-node="/g) || []).length, boxes.length, `boxes at ${scale}`);
    if (scale === 1) {
      // The name with an accent and an emoji is sliced out whole (UTF-16 spans).
      assert.ok(texts.some((t) => t.text === "DB \u00e9\u{1F600}"), JSON.stringify(texts.map((t) => t.text)));
      assert.ok(svg.includes(">DB \u00e9\u{1F600}</text>"));
    }
  }
});
