// Replays a frame's draw list (drawn by the module, see draw_list.hpp) on a
// Canvas2D context, and reads it back for the page's tools: the texts,
// labels, boxes and ports it drew, in screen pixels.
//
// Consecutive primitives with the same paint share one canvas path, so a
// frame of thousands of boxes costs a few fills, not thousands.
import { doublesInPlace, module, utf8 } from "./viewer_module.js";

export const FONT_FAMILY = 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif';

// Shapes and roles, as numbered in draw_list.hpp.
const RECT = 0;
const PATH = 1;
const POLYGON = 2;
const TEXT = 3;
export const ROLE = {
  frame: 0, band: 1, card: 2, classBox: 3, classRule: 4, summary: 5, name: 6, caption: 7, casing: 8, route: 9,
  mark: 10, label: 11, note: 12, labelText: 13, port: 14, highlight: 15, tag: 16,
};
const WIDTH = 16;
const DASH = [6, 4];

const colours = new Map();

// A 0xRRGGBBAA number as a CSS colour.
function css(rgba) {
  let text = colours.get(rgba);
  if (text === undefined) {
    const a = (rgba & 0xff) / 255;
    text = `rgba(${(rgba >>> 24) & 0xff}, ${(rgba >>> 16) & 0xff}, ${(rgba >>> 8) & 0xff}, ${a})`;
    colours.set(rgba, text);
  }
  return text;
}

// The frame drawn by the last viewer_draw: its items, points and texts,
// viewed in the module's memory (valid until the next call into it), or
// copied out.
export function readFrame(count, copy = false) {
  const w = module();
  let items = doublesInPlace(w.viewer_frame_items(), count * WIDTH);
  let points = doublesInPlace(w.viewer_frame_points(), w.viewer_frame_point_count() * 2);
  if (copy) {
    items = items.slice();
    points = points.slice();
  }
  const text = utf8(w.viewer_frame_text(), w.viewer_frame_text_length());
  return { count, items, points, text };
}

function samePaint(f, a, b) {
  return f[a + 3] === f[b + 3] && f[a + 4] === f[b + 4] && f[a + 5] === f[b + 5] && f[a + 6] === f[b + 6] &&
    f[a + 7] === f[b + 7];
}

function addRect(ctx, f, i) {
  const x0 = f[i + 8];
  const y0 = f[i + 9];
  const w = f[i + 10] - x0;
  const h = f[i + 11] - y0;
  const r = Math.max(0, Math.min(f[i + 12], w / 2, f[i + 13] === 1 ? h : h / 2));
  if (r === 0) ctx.rect(x0, y0, w, h);
  else ctx.roundRect(x0, y0, w, h, f[i + 13] === 1 ? [r, r, 0, 0] : r);
}

function addPath(ctx, f, i, points, closed) {
  const first = f[i + 8];
  const count = f[i + 9];
  if (count < 2) return;
  ctx.moveTo(points[2 * first], points[2 * first + 1]);
  for (let k = 1; k < count; k++) ctx.lineTo(points[2 * (first + k)], points[2 * (first + k) + 1]);
  if (closed) ctx.closePath();
}

// Fills and strokes the path of one paint; line widths are screen pixels.
function paint(ctx, f, i, scale) {
  ctx.globalAlpha = f[i + 7];
  const fill = f[i + 3];
  const stroke = f[i + 4];
  if ((fill & 0xff) !== 0) {
    ctx.fillStyle = css(fill);
    ctx.fill();
  }
  if ((stroke & 0xff) !== 0 && f[i + 5] > 0) {
    ctx.strokeStyle = css(stroke);
    ctx.lineWidth = f[i + 5] / scale;
    ctx.setLineDash(f[i + 6] === 1 ? DASH.map((d) => d / scale) : []);
    ctx.stroke();
  }
}

function drawText(ctx, f, i, text, state) {
  const size = f[i + 10];
  const weight = f[i + 11];
  const font = `${weight} ${size}px ${FONT_FAMILY}`;
  if (state.font !== font) {
    ctx.font = font;
    state.font = font;
  }
  if (state.alpha !== f[i + 7]) {
    ctx.globalAlpha = f[i + 7];
    state.alpha = f[i + 7];
  }
  if (state.fill !== f[i + 3]) {
    ctx.fillStyle = css(f[i + 3]);
    state.fill = f[i + 3];
  }
  const align = f[i + 12] === 1 ? "center" : "start";
  if (state.align !== align) {
    ctx.textAlign = align;
    state.align = align;
  }
  const content = text.slice(f[i + 14], f[i + 15]);
  if (f[i + 13] > 0) ctx.fillText(content, f[i + 8], f[i + 9], f[i + 13]);
  else ctx.fillText(content, f[i + 8], f[i + 9]);
}

// Draws the frame on the context, whose transform maps scene units to
// device pixels at `scale` scene-to-CSS pixels.
export function replay(ctx, frame, scale) {
  const { count, items: f, points, text } = frame;
  // What the context is set to, for texts: set again only on a change.
  const state = { font: "", align: "", alpha: -1, fill: -1 };
  ctx.lineJoin = "round";
  ctx.lineCap = "round";
  ctx.textAlign = "start";
  let k = 0;
  while (k < count) {
    const i = k * WIDTH;
    const shape = f[i];
    if (shape === TEXT) {
      drawText(ctx, f, i, text, state);
      k++;
      continue;
    }
    // A run of the same shape and paint becomes one path.
    ctx.beginPath();
    let end = k;
    while (end < count && f[end * WIDTH] === shape && samePaint(f, i, end * WIDTH)) {
      const j = end * WIDTH;
      if (shape === RECT) addRect(ctx, f, j);
      else addPath(ctx, f, j, points, shape === POLYGON);
      end++;
    }
    paint(ctx, f, i, scale);
    state.alpha = -1;
    state.fill = -1;
    k = end;
  }
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  ctx.textAlign = "start";
}

// Reads the frame back as boxes on screen: each primitive of the wanted
// roles as {role, owner, x, y, w, h, size, text} in CSS pixels.
export function drawnItems(frame, camera, roles, measure) {
  const { count, items: f, text } = frame;
  const { scale, tx, ty } = camera;
  const out = [];
  for (let k = 0; k < count; k++) {
    const i = k * WIDTH;
    const role = f[i + 1];
    if (!roles.has(role)) continue;
    const item = { role, owner: f[i + 2] };
    if (f[i] === RECT) {
      Object.assign(item, { x: f[i + 8] * scale + tx, y: f[i + 9] * scale + ty,
        w: (f[i + 10] - f[i + 8]) * scale, h: (f[i + 11] - f[i + 9]) * scale });
    } else if (f[i] === TEXT) {
      const size = f[i + 10];
      const content = text.slice(f[i + 14], f[i + 15]);
      const wide = Math.min(measure(content, size), f[i + 13] > 0 ? f[i + 13] : Infinity);
      const left = f[i + 12] === 1 ? f[i + 8] - wide / 2 : f[i + 8];
      Object.assign(item, { text: content, size: size * scale, x: left * scale + tx,
        y: (f[i + 9] - 0.85 * size) * scale + ty, w: wide * scale, h: 1.2 * size * scale });
    } else {
      const first = f[i + 8];
      const n = f[i + 9];
      const pts = frame.points;
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (let p = first; p < first + n; p++) {
        x0 = Math.min(x0, pts[2 * p]); x1 = Math.max(x1, pts[2 * p]);
        y0 = Math.min(y0, pts[2 * p + 1]); y1 = Math.max(y1, pts[2 * p + 1]);
      }
      Object.assign(item, { x: x0 * scale + tx, y: y0 * scale + ty, w: (x1 - x0) * scale, h: (y1 - y0) * scale });
    }
    out.push(item);
  }
  return out;
}
