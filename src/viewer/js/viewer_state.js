// The viewer's state between frames: the canvas and camera of the last
// frame, what is hovered and what is selected; and `viewer`, the interface
// the page and its tests use (window.c4Viewer).
import { drawnItems, readFrame, replay, ROLE } from "./frame_replay.js";
import { module, output, textWidth } from "./viewer_module.js";
import { edgeIndexAt, loadedScene, nodeIndexAt, related } from "./viewer_scene.js";

// How near (screen pixels) a tap must come to a route to select it.
const TAP_PIXELS = 8;
// The largest side of a downloaded picture of the whole drawing.
const LARGEST_PICTURE = 8192;
const BACKGROUND = "#f8fafc";

const contexts = new WeakMap();
const listeners = new Set();
let last = null;  // { canvasId, scene, camera, count }
let selection = { node: -1, edge: -1 };
let redrawHook = null;

function canvasOf(id) {
  const canvas = document.getElementById(id);
  if (!(canvas instanceof HTMLCanvasElement)) throw new Error(`no canvas with id "${id}"`);
  return canvas;
}

function contextOf(canvas) {
  let ctx = contexts.get(canvas);
  if (!ctx) {
    ctx = canvas.getContext("2d", { alpha: true });
    if (!ctx) throw new Error("Canvas2D is not available");
    contexts.set(canvas, ctx);
  }
  return ctx;
}

// The backing store follows the element's size times the device pixel
// ratio, so lines and text stay sharp on any screen and at any zoom.
function fitBackingStore(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const cssWidth = canvas.clientWidth || canvas.width;
  const cssHeight = canvas.clientHeight || canvas.height;
  const width = Math.max(1, Math.round(cssWidth * ratio));
  const height = Math.max(1, Math.round(cssHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  return { ratio, cssWidth, cssHeight };
}

function indexOf(map, id) {
  return id ? map.get(id) ?? -1 : -1;
}

// Draws the module's frame for the camera into a 2D context scaled by `ratio`.
function paintFrame(ctx, camera, ratio, background) {
  const w = module();
  const count = w.viewer_draw(camera.scale, camera.tx, camera.ty, camera.width, camera.height);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  if (background) {
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  }
  ctx.setTransform(ratio * camera.scale, 0, 0, ratio * camera.scale, ratio * camera.tx, ratio * camera.ty);
  replay(ctx, readFrame(count), camera.scale);
  return count;
}

function setFocus(scene, hover) {
  module().viewer_focus(indexOf(scene.nodeIndex, hover.node), indexOf(scene.edgeIndex, hover.edge),
    selection.node, selection.edge);
}

// One frame on the canvas: the module draws the list, this side replays it.
export function drawFrame(canvasId, scene, view, hover) {
  const canvas = canvasOf(canvasId);
  const { ratio, cssWidth, cssHeight } = fitBackingStore(canvas);
  const camera = { ...view, width: cssWidth, height: cssHeight };
  if (last && last.scene !== scene) selection = { node: -1, edge: -1 };
  setFocus(scene, hover);
  const count = paintFrame(contextOf(canvas), camera, ratio, null);
  last = { canvasId, scene, camera, count, hover };
  for (const listener of listeners) listener(last);
  return count;
}

function redraw() {
  if (redrawHook) redrawHook();
  else if (last) drawFrame(last.canvasId, last.scene, last.camera, last.hover);
}

function idOfSelection() {
  const scene = loadedScene();
  if (!scene) return null;
  if (selection.node >= 0) return scene.nodes[selection.node].id;
  if (selection.edge >= 0) return scene.edges[selection.edge].id;
  return null;
}

function setSelection(next) {
  if (next.node === selection.node && next.edge === selection.edge) return;
  selection = next;
  redraw();
}

// The frame last drawn, read back (the module keeps it until the next frame).
function frameItems(roles) {
  if (!last) return [];
  const frame = readFrame(last.count, true);
  return drawnItems(frame, last.camera, new Set(roles), textWidth);
}

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function wholeCamera(scene) {
  const side = Math.max(scene.width, scene.height, 1) + 32;
  const scale = Math.min(1, LARGEST_PICTURE / side);
  return { scale, tx: 16, ty: 16, width: scene.width * scale + 32, height: scene.height * scale + 32 };
}

export const viewer = {
  // Current zoom as a multiple of actual size.
  scale() {
    return last ? last.camera.scale : 1;
  },

  // Selects the element (or relationship) with this id; null or "" clears.
  select(id) {
    const scene = loadedScene();
    if (!scene) return false;
    const node = scene.nodeIndex.get(id ?? "") ?? -1;
    const edge = node < 0 ? scene.edgeIndex.get(id ?? "") ?? -1 : -1;
    setSelection({ node, edge });
    return node >= 0 || edge >= 0;
  },

  // The selected element's (or relationship's) id, or null.
  selected() {
    return idOfSelection();
  },

  // What the selection brings: its relationships and the elements at their other ends.
  related() {
    const scene = loadedScene();
    if (!scene || (selection.node < 0 && selection.edge < 0)) return { edges: [], nodes: [] };
    const r = related();
    return { edges: r.edges.map((e) => scene.edges[e]), nodes: r.nodes.map((n) => scene.nodes[n]) };
  },

  // A tap at a stage point: the route or box drawn there, else nothing.
  selectAt(px, py) {
    if (!last) return;
    const { scale, tx, ty } = last.camera;
    const x = (px - tx) / scale;
    const y = (py - ty) / scale;
    const edge = edgeIndexAt(x, y, TAP_PIXELS / scale);
    const node = edge < 0 ? nodeIndexAt(x, y, true) : -1;
    setSelection({ node, edge });
  },

  // What the last frame drew, in screen pixels.
  drawnTexts() {
    return frameItems([ROLE.name, ROLE.caption, ROLE.labelText])
      .map(({ text, x, y, w, h, size }) => ({ text, x, y, w, h, size }));
  },
  drawnLabels() {
    const scene = loadedScene();
    const texts = frameItems([ROLE.labelText]);
    return frameItems([ROLE.label, ROLE.note]).map(({ owner, x, y, w, h }) => {
      const lines = texts.filter((t) => t.owner === owner && t.x >= x - 1 && t.x <= x + w && t.y >= y - 1 && t.y <= y + h);
      return { id: scene.edges[owner].id, text: scene.edges[owner].label, x, y, w, h,
        size: lines.length ? lines[0].size : 0 };
    });
  },
  drawnBoxes() {
    const scene = loadedScene();
    return frameItems([ROLE.frame, ROLE.card, ROLE.classBox, ROLE.summary])
      .map(({ role, owner, x, y, w, h }) => ({ id: scene.nodes[owner].id, role, x, y, w, h }));
  },
  drawnPorts() {
    const scene = loadedScene();
    return frameItems([ROLE.port]).map(({ owner, x, y, w, h }) => ({ id: scene.ports[owner].id, x, y, w, h }));
  },

  // The current view (or with `whole` the whole drawing) as an SVG document.
  exportSvg(whole = false) {
    const w = module();
    if (!last) return "";
    if (whole) return output(w.viewer_drawing_svg(wholeCamera(last.scene).scale));
    const { scale, tx, ty, width, height } = last.camera;
    w.viewer_draw(scale, tx, ty, width, height);
    return output(w.viewer_frame_svg());
  },

  // The same as a PNG picture, drawn by the canvas replay.
  exportPng(whole = false) {
    if (!last) return Promise.resolve(null);
    const ratio = whole ? 1 : window.devicePixelRatio || 1;
    const camera = whole ? wholeCamera(last.scene) : last.camera;
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(1, Math.round(camera.width * ratio));
    canvas.height = Math.max(1, Math.round(camera.height * ratio));
    paintFrame(canvas.getContext("2d"), camera, ratio, BACKGROUND);
    // The module's frame is the view's again, for the read-backs above.
    if (whole) module().viewer_draw(last.camera.scale, last.camera.tx, last.camera.ty, last.camera.width,
      last.camera.height);
    return new Promise((done) => canvas.toBlob(done, "image/png"));
  },

  download(kind, whole = false) {
    if (kind === "svg") {
      download(new Blob([this.exportSvg(whole)], { type: "image/svg+xml" }), whole ? "c4-drawing.svg" : "c4-view.svg");
      return Promise.resolve();
    }
    return this.exportPng(whole).then((blob) => blob && download(blob, whole ? "c4-drawing.png" : "c4-view.png"));
  },

  // Calls `listener(frame)` after every frame.
  onFrame(listener) {
    listeners.add(listener);
  },

  // The page's own redraw (one per animation frame), used instead of
  // drawing at once when attached.
  useRedraw(hook) {
    redrawHook = hook;
  },
};
