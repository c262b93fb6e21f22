// The scene viewer of the view page: an ES module whose default export
// loads the WebAssembly half, and whose functions draw a scene JSON text on
// a canvas and hit-test it.
//
// The WebAssembly half (built from the project's C++, with the layout
// engine's own geometry) parses each scene text once, keeps a spatial index
// of what is drawn, decides what each zoom shows and draws every frame into
// a list of primitives; this side replays the list with Canvas2D. Beside the
// page's interface it keeps the selection, and attach_page adds the page's
// tools (find, the selection panel, the address, keys and downloads).
import { loadModule } from "./viewer_module.js";
import { edgeIndexAt, nodeIndexAt, sceneOf, visible as visibleIndices } from "./viewer_scene.js";
import { drawFrame, viewer } from "./viewer_state.js";
import { attachPage } from "./viewer_page.js";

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

// Draws the scene on the canvas with this id, at `scale` and shifted by
// (tx, ty) CSS pixels, with the hovered edge and node (ids, or "") and the
// selection. Every backend wish is drawn with Canvas2D. Returns how many
// primitives were drawn.
export function render_scene(canvasId, sceneText, backend, scale, tx, ty, hoveredEdge, hoveredNode) {
  if (!(scale > 0) || !Number.isFinite(tx) || !Number.isFinite(ty)) {
    throw new Error(`bad camera: scale ${scale}, tx ${tx}, ty ${ty}`);
  }
  const scene = sceneOf(sceneText);
  return drawFrame(canvasId, scene, { scale, tx, ty }, { edge: hoveredEdge, node: hoveredNode });
}

// The id of the edge whose drawn route (or label) is within `tolerance` of
// the scene point in the last frame, or "" when there is none.
export function hit_test_edge(sceneText, x, y, tolerance) {
  const scene = sceneOf(sceneText);
  const i = edgeIndexAt(x, y, tolerance);
  return i < 0 ? "" : scene.edges[i].id;
}

// The id of the topmost box (not an open frame) drawn at the scene point in
// the last frame, or "".
export function hit_test_node(sceneText, x, y) {
  const scene = sceneOf(sceneText);
  const i = nodeIndexAt(x, y);
  return i < 0 ? "" : scene.nodes[i].id;
}

// The ids of what a viewport (scene coordinates) holds, for tests and tools.
export function visible_ids(sceneText, x0, y0, x1, y1) {
  const scene = sceneOf(sceneText);
  return Array.from(visibleIndices(x0, y0, x1, y1), (p) => {
    if (p < scene.firstEdge) return "node:" + scene.nodes[p].id;
    if (p < scene.firstPort) return "edge:" + scene.edges[p - scene.firstEdge].id;
    return "port:" + scene.ports[p - scene.firstPort].id;
  });
}

// A tap on the stage (stage pixels): selects what was drawn there, or
// clears the selection on empty ground.
export function select_at(sceneText, x, y) {
  sceneOf(sceneText);
  viewer.selectAt(x, y);
}

// The page's tools around the stage; `page` is { stage, board, redraw }.
export function attach_page(page) {
  attachPage(page);
}

// The viewer's own interface (select, selected, drawn texts and labels,
// exports), also published as window.c4Viewer by attach_page.
export { viewer };
