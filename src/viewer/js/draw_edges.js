// Drawing the connections: orthogonal routes (or straight lines for the
// layer grid), their end marks by relation kind, label chips and ports.
//
// End marks: "extends" a hollow triangle at the target; "implements" the
// same on a dashed line; "composition" a filled and "aggregation" a hollow
// diamond at the source, with an open arrow at the target; anything else a
// filled arrowhead at the target.
import {
  ARROW, EDGE, EDGE_WIDTH, HOVER, HOVER_WIDTH, LABEL_FILL, LABEL_FONT, LABEL_INK, LABEL_LINE,
  LABEL_LINE_HEIGHT, NOTE_FILL, NOTE_INK, NOTE_LINE, PAPER, PORT_LINE, font,
} from "./viewer_style.js";

const DASH = [6, 4];

function tracePath(ctx, route) {
  ctx.moveTo(route[0], route[1]);
  for (let k = 2; k < route.length; k += 2) ctx.lineTo(route[k], route[k + 1]);
}

// Unit direction of the route's last (at the end) or first segment, pointing outwards.
function endDirection(route, atEnd) {
  const n = route.length;
  const [x0, y0, x1, y1] = atEnd ? [route[n - 4], route[n - 3], route[n - 2], route[n - 1]]
    : [route[2], route[3], route[0], route[1]];
  const length = Math.hypot(x1 - x0, y1 - y0) || 1;
  return { x: x1, y: y1, dx: (x1 - x0) / length, dy: (y1 - y0) / length };
}

// The corners of a mark of `length` along the direction, `half` wide.
function triangle(ctx, tip, length, half) {
  const bx = tip.x - tip.dx * length;
  const by = tip.y - tip.dy * length;
  ctx.moveTo(tip.x, tip.y);
  ctx.lineTo(bx - tip.dy * half, by + tip.dx * half);
  ctx.lineTo(bx + tip.dy * half, by - tip.dx * half);
  ctx.closePath();
}

function diamond(ctx, tip, length, half) {
  const mx = tip.x - tip.dx * (length / 2);
  const my = tip.y - tip.dy * (length / 2);
  ctx.moveTo(tip.x, tip.y);
  ctx.lineTo(mx - tip.dy * half, my + tip.dx * half);
  ctx.lineTo(tip.x - tip.dx * length, tip.y - tip.dy * length);
  ctx.lineTo(mx + tip.dy * half, my - tip.dx * half);
  ctx.closePath();
}

function openArrow(ctx, tip, length, half) {
  const bx = tip.x - tip.dx * length;
  const by = tip.y - tip.dy * length;
  ctx.moveTo(bx - tip.dy * half, by + tip.dx * half);
  ctx.lineTo(tip.x, tip.y);
  ctx.lineTo(bx + tip.dy * half, by - tip.dx * half);
}

// Marks grow a little when zoomed out, to stay readable while they can be seen at all.
function markSize(view) {
  return Math.max(ARROW, 6 / view.scale);
}

// Below this zoom a mark would be a speck: marks are left out.
const MARK_MIN_SCALE = 0.3;

function drawMarks(ctx, edge, colour, view) {
  const size = markSize(view);
  const target = endDirection(edge.route, true);
  ctx.setLineDash([]);
  ctx.strokeStyle = colour;
  ctx.beginPath();
  switch (edge.kind) {
    case "extends":
    case "implements":
      triangle(ctx, target, size * 1.2, size * 0.6);
      ctx.fillStyle = PAPER;
      ctx.fill();
      ctx.stroke();
      return;
    case "composition":
    case "aggregation": {
      diamond(ctx, endDirection(edge.route, false), size * 1.6, size * 0.5);
      ctx.fillStyle = edge.kind === "composition" ? colour : PAPER;
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      openArrow(ctx, target, size, size * 0.5);
      ctx.stroke();
      return;
    }
    default:
      triangle(ctx, target, size, size * 0.45);
      ctx.fillStyle = colour;
      ctx.fill();
  }
}

function isDashed(edge) {
  return edge.kind === "implements";
}

// All visible routes: solid ones in one path, dashed ones in another, then the marks.
export function drawEdges(ctx, scene, indices, view) {
  const edges = indices.map((i) => scene.edges[i]).filter((e) => e.route.length >= 4);
  ctx.strokeStyle = EDGE;
  ctx.lineWidth = EDGE_WIDTH / view.scale;
  ctx.lineJoin = "round";
  for (const dashed of [false, true]) {
    ctx.setLineDash(dashed ? DASH.map((d) => d / view.scale) : []);
    ctx.beginPath();
    for (const e of edges) if (isDashed(e) === dashed) tracePath(ctx, e.route);
    ctx.stroke();
  }
  ctx.setLineDash([]);
  if (view.scale >= MARK_MIN_SCALE) for (const e of edges) drawMarks(ctx, e, EDGE, view);
}

// One edge again on top, wider and in the hover colour.
export function drawEdgeHover(ctx, edge, view, colour = HOVER) {
  if (edge.route.length < 4) return;
  ctx.strokeStyle = colour;
  ctx.lineWidth = HOVER_WIDTH / view.scale;
  ctx.setLineDash(isDashed(edge) ? DASH.map((d) => (2 * d) / view.scale) : []);
  ctx.beginPath();
  tracePath(ctx, edge.route);
  ctx.stroke();
  ctx.lineWidth = EDGE_WIDTH / view.scale;
  drawMarks(ctx, edge, colour, view);
}

// A label as a chip: its lines centred in a white rounded box. The box was
// sized by the layout's width estimate; a wider font is narrowed to fit
// rather than spill out of it.
function drawChip(ctx, edge, hovered) {
  const at = edge.labelAt;
  const { x0, y0, x1, y1 } = at.box;
  ctx.beginPath();
  ctx.roundRect(x0, y0, x1 - x0, y1 - y0, 3);
  ctx.fillStyle = LABEL_FILL;
  ctx.fill();
  ctx.strokeStyle = hovered ? HOVER : LABEL_LINE;
  ctx.stroke();
  ctx.fillStyle = LABEL_INK;
  ctx.textAlign = "center";
  edge.lines.forEach((line, k) => ctx.fillText(line, (x0 + x1) / 2, at.y + k * LABEL_LINE_HEIGHT, x1 - x0 - 4));
  ctx.textAlign = "start";
}

// A trunk note: a pale yellow note with its lines from the left, where the
// layout stacked it clear of the other notes.
function drawNote(ctx, edge, hovered) {
  const at = edge.labelAt;
  const { x0, y0, x1, y1 } = at.box;
  ctx.beginPath();
  ctx.rect(x0, y0, x1 - x0, y1 - y0);
  ctx.fillStyle = NOTE_FILL;
  ctx.fill();
  ctx.strokeStyle = hovered ? HOVER : NOTE_LINE;
  ctx.stroke();
  ctx.fillStyle = NOTE_INK;
  edge.lines.forEach((line, k) => ctx.fillText(line, at.x, at.y + k * LABEL_LINE_HEIGHT, x1 - at.x - 4));
}

export function drawLabels(ctx, scene, indices, view, hoveredEdge) {
  ctx.font = font(LABEL_FONT, 500);
  ctx.lineWidth = 1 / view.scale;
  for (const i of indices) {
    const edge = scene.edges[i];
    if (!edge.labelAt) continue;
    if (edge.note) drawNote(ctx, edge, edge === hoveredEdge);
    else drawChip(ctx, edge, edge === hoveredEdge);
  }
}

// Ports: small diamonds on the box borders where routes dock.
export function drawPorts(ctx, scene, indices, view) {
  const half = 4.5;
  ctx.beginPath();
  for (const i of indices) {
    const p = scene.ports[i];
    ctx.moveTo(p.x, p.y - half);
    ctx.lineTo(p.x + half, p.y);
    ctx.lineTo(p.x, p.y + half);
    ctx.lineTo(p.x - half, p.y);
    ctx.closePath();
  }
  ctx.fillStyle = PAPER;
  ctx.fill();
  ctx.strokeStyle = PORT_LINE;
  ctx.lineWidth = 1.5 / view.scale;
  ctx.stroke();
}
