// One frame on the canvas: size the backing store to the device pixels,
// ask the module which primitives the viewport shows, draw those in order
// (frames, routes, boxes, labels, ports) and the hover on top.
import { drawEdgeHover, drawEdges, drawLabels, drawPorts } from "./draw_edges.js";
import { drawFrameNodes, drawLeafNodes, drawNodeHover } from "./draw_nodes.js";
import { visible } from "./viewer_scene.js";
import { LABEL_FONT, MIN_TEXT_PIXELS, NAME_FONT, PORT_MIN_SCALE, SMALL_FONT } from "./viewer_style.js";

const contexts = new WeakMap();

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

// Splits the ascending primitive numbers into nodes, edges and ports.
function split(scene, primitives) {
  const nodes = [];
  const edges = [];
  const ports = [];
  for (const p of primitives) {
    if (p < scene.firstEdge) nodes.push(p);
    else if (p < scene.firstPort) edges.push(p - scene.firstEdge);
    else ports.push(p - scene.firstPort);
  }
  return { nodes, edges, ports };
}

// Draws `scene` with the camera (scale, tx, ty in CSS pixels) and the
// hovered edge and node (or null). Returns how many primitives were drawn.
export function drawScene(canvasId, scene, camera, hover) {
  const canvas = canvasOf(canvasId);
  const ctx = contextOf(canvas);
  const { ratio, cssWidth, cssHeight } = fitBackingStore(canvas);
  const { scale, tx, ty } = camera;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(ratio * scale, 0, 0, ratio * scale, ratio * tx, ratio * ty);

  const view = {
    scale,
    names: NAME_FONT * scale >= MIN_TEXT_PIXELS,
    small: SMALL_FONT * scale >= MIN_TEXT_PIXELS,
    labels: LABEL_FONT * scale >= MIN_TEXT_PIXELS,
  };
  const shown = visible(-tx / scale, -ty / scale, (cssWidth - tx) / scale, (cssHeight - ty) / scale);
  const parts = split(scene, shown);

  drawFrameNodes(ctx, scene, parts.nodes, view);
  drawEdges(ctx, scene, parts.edges, view);
  drawLeafNodes(ctx, scene, parts.nodes, view);
  if (hover.node) {
    drawNodeHover(ctx, hover.node, view);
    for (const e of parts.edges) {
      const edge = scene.edges[e];
      if (edge.from === hover.node.id || edge.to === hover.node.id) drawEdgeHover(ctx, edge, view);
    }
  }
  if (hover.edge) drawEdgeHover(ctx, hover.edge, view);
  if (view.labels) drawLabels(ctx, scene, parts.edges, view, hover.edge);
  if (scale >= PORT_MIN_SCALE) drawPorts(ctx, scene, parts.ports, view);
  return shown.length;
}
