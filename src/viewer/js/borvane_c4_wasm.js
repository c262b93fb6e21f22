// The scene viewer of the view page: an ES module whose default export
// loads the WebAssembly half, and whose functions draw a scene JSON text on
// a canvas and hit-test it.
//
// The WebAssembly half (built from the project's C++) parses each scene
// text once and keeps a spatial index of what is drawn; it answers which
// primitives a viewport shows and what lies under the pointer. This side
// draws the visible ones with Canvas2D.
import { loadModule } from "./viewer_module.js";
import { edgeIndexAt, nodeIndexAt, sceneOf, visible as visibleIndices } from "./viewer_scene.js";
import { drawScene } from "./viewer_canvas.js";

// Loads the module. `options` is { module_or_path } or the source itself:
// an address, a Response, the module's bytes or a compiled module. The
// default is the .wasm file beside this script.
export default async function init(options) {
  const source = options && typeof options === "object" && "module_or_path" in options
    ? options.module_or_path
    : options;
  await loadModule(source ?? new URL("./borvane_c4_wasm_bg.wasm", import.meta.url));
}

// This viewer draws with Canvas2D only.
export function preferred_backend() {
  return "canvas2d";
}

function byId(list, id) {
  return id ? list.find((item) => item.id === id) || null : null;
}

// Draws the scene on the canvas with this id, at `scale` and shifted by
// (tx, ty) CSS pixels, with the hovered edge and node (ids, or "").
// Every backend wish is drawn with Canvas2D.
export function render_scene(canvasId, sceneText, backend, scale, tx, ty, hoveredEdge, hoveredNode) {
  const scene = sceneOf(sceneText);
  if (!(scale > 0) || !Number.isFinite(tx) || !Number.isFinite(ty)) {
    throw new Error(`bad camera: scale ${scale}, tx ${tx}, ty ${ty}`);
  }
  const hover = { edge: byId(scene.edges, hoveredEdge), node: byId(scene.nodes, hoveredNode) };
  return drawScene(canvasId, scene, { scale, tx, ty }, hover);
}

// The id of the edge whose route (or label) is within `tolerance` of the
// scene point, or "" when there is none.
export function hit_test_edge(sceneText, x, y, tolerance) {
  const scene = sceneOf(sceneText);
  const i = edgeIndexAt(x, y, tolerance);
  return i < 0 ? "" : scene.edges[i].id;
}

// The id of the topmost box (not a frame) that holds the scene point, or "".
export function hit_test_node(sceneText, x, y) {
  const scene = sceneOf(sceneText);
  const i = nodeIndexAt(x, y);
  return i < 0 ? "" : scene.nodes[i].id;
}

// The ids of what a viewport (scene coordinates) shows, for tests and tools.
export function visible_ids(sceneText, x0, y0, x1, y1) {
  const scene = sceneOf(sceneText);
  return Array.from(visibleIndices(x0, y0, x1, y1), (p) => {
    if (p < scene.firstEdge) return "node:" + scene.nodes[p].id;
    if (p < scene.firstPort) return "edge:" + scene.edges[p - scene.firstEdge].id;
    return "port:" + scene.ports[p - scene.firstPort].id;
  });
}
