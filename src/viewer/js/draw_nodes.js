// Drawing the boxes: frames with a header band and a "[layer] name" title,
// leaf cards in the layer colours, and UML class boxes with a stereotype,
// name and member compartments. Boxes of one style share a path, so a
// frame with thousands of boxes costs a few fills, not thousands.
import {
  BOX_LINE_WIDTH, CARD_RADIUS, FRAME_HEADER, FRAME_RADIUS, HOVER, HOVER_WIDTH, MEMBER_LINE_HEIGHT,
  NAME_FONT, SMALL_FONT, font,
} from "./viewer_style.js";
import { ellipsize, remembered, wrap } from "./text_layout.js";

// Header heights of a class box, as the layout sized it.
const CLASS_HEADER = 46;
const CLASS_HEADER_STEREOTYPE = 54;
const CLASS_RADIUS = 4;
const PAD = 10;

const classHeader = (node) => (node.stereotype ? CLASS_HEADER_STEREOTYPE : CLASS_HEADER);

// Below this many screen pixels a box shows no compartments, and rounded
// corners become square: neither would be visible, and both cost time.
const DETAIL_MIN_PIXELS = 24;
const ROUND_MIN_PIXELS = 1.5;

function radius(node, r, view) {
  const fitted = Math.max(0, Math.min(r, node.w / 2, node.h / 2));
  return fitted * view.scale >= ROUND_MIN_PIXELS ? fitted : 0;
}

// Adds a box to the current path: a plain rectangle when its corners would not show.
function box(ctx, x, y, w, h, r) {
  if (r === 0 || (Array.isArray(r) && r[0] === 0)) ctx.rect(x, y, w, h);
  else ctx.roundRect(x, y, w, h, r);
}

const detailed = (node, view) => node.h * view.scale >= DETAIL_MIN_PIXELS;

// Fills and outlines boxes of one style. Square ones (too small on screen
// for their corners to show) are two fillRect calls each, the outline
// colour and the body inset by the line width: far cheaper for the canvas
// than stroking thousands of small outlines.
function fillAndStroke(ctx, nodes, corner, view, fill, line) {
  const width = BOX_LINE_WIDTH / view.scale;
  const round = [];
  ctx.fillStyle = line;
  for (const n of nodes) {
    const r = radius(n, corner, view);
    if (r > 0) round.push([n, r]);
    else ctx.fillRect(n.x, n.y, n.w, n.h);
  }
  ctx.fillStyle = fill;
  for (const n of nodes) {
    if (radius(n, corner, view) === 0 && n.w > 2 * width && n.h > 2 * width) {
      ctx.fillRect(n.x + width, n.y + width, n.w - 2 * width, n.h - 2 * width);
    }
  }
  ctx.strokeStyle = line;
  ctx.lineWidth = width;
  if (round.length === 0) return;
  ctx.beginPath();
  for (const [n, r] of round) ctx.roundRect(n.x, n.y, n.w, n.h, r);
  ctx.fill();
  ctx.stroke();
}

// Groups the visible nodes of each kind by style object, keeping order.
function byStyle(scene, indices, kind) {
  const groups = new Map();
  for (const i of indices) {
    const node = scene.nodes[i];
    if (node.style.kind !== kind) continue;
    let list = groups.get(node.style);
    if (!list) groups.set(node.style, (list = []));
    list.push(node);
  }
  return groups;
}

function drawFrames(ctx, scene, indices, view) {
  // One by one, parents first: a nested frame's tint lies over its parent's.
  for (const i of indices) {
    const node = scene.nodes[i];
    if (node.style.kind !== "frame") continue;
    const s = node.style;
    const r = radius(node, FRAME_RADIUS, view);
    ctx.fillStyle = s.fill;
    ctx.beginPath();
    box(ctx, node.x, node.y, node.w, node.h, r);
    ctx.fill();
    ctx.fillStyle = s.band;
    ctx.beginPath();
    box(ctx, node.x, node.y, node.w, Math.min(FRAME_HEADER, node.h), [r, r, 0, 0]);
    ctx.fill();
    ctx.strokeStyle = s.line;
    ctx.lineWidth = BOX_LINE_WIDTH / view.scale;
    ctx.beginPath();
    box(ctx, node.x, node.y, node.w, node.h, r);
    ctx.stroke();
    if (view.names) {
      ctx.font = font(NAME_FONT, 700);
      ctx.fillStyle = s.ink;
      const title = remembered(scene, "frame:" + i, () =>
        ellipsize(ctx, `[${node.layer || node.kind}] ${node.name}`, node.w - 2 * PAD - 6));
      ctx.fillText(title, node.x + PAD + 4, node.y + FRAME_HEADER / 2 + 5);
    }
  }
}

function drawCards(ctx, scene, indices, view) {
  for (const [style, nodes] of byStyle(scene, indices, "card")) {
    fillAndStroke(ctx, nodes, CARD_RADIUS, view, style.fill, style.line);
    if (view.names) drawCardTexts(ctx, scene, nodes, style, view);
  }
}

// Name (bold, up to three lines) over the kind caption, centred in the
// card. One pass per font: setting the canvas font is not free.
function drawCardTexts(ctx, scene, nodes, style, view) {
  const NAME_LINE = 16;
  const caption = style.caption && view.small ? `[${style.caption}]` : "";
  ctx.fillStyle = style.ink;
  ctx.textAlign = "center";
  ctx.font = font(NAME_FONT, 700);
  const tops = nodes.map((n) => {
    const lines = remembered(scene, n, () => wrap(ctx, n.name || n.id, n.w - 2 * PAD, n.h >= 100 ? 3 : 2));
    const height = lines.length * NAME_LINE + (caption ? NAME_LINE : 0);
    let y = n.y + (n.h - height) / 2 + 12;
    for (const line of lines) {
      ctx.fillText(line, n.x + n.w / 2, y);
      y += NAME_LINE;
    }
    return y;
  });
  if (caption) {
    ctx.font = font(SMALL_FONT);
    ctx.globalAlpha = 0.85;
    nodes.forEach((n, k) => ctx.fillText(caption, n.x + n.w / 2, tops[k] + 2));
    ctx.globalAlpha = 1;
  }
  ctx.textAlign = "start";
}

function drawClasses(ctx, scene, indices, view) {
  for (const [style, nodes] of byStyle(scene, indices, "class")) {
    fillAndStroke(ctx, nodes, CLASS_RADIUS, view, style.body, style.line);
    // Boxes large enough to read get the header compartment and its rule,
    // drawn over the body, and their outline again on top.
    const large = nodes.filter((n) => detailed(n, view));
    if (large.length === 0) continue;
    ctx.fillStyle = style.header;
    ctx.beginPath();
    for (const n of large) {
      const r = radius(n, CLASS_RADIUS, view);
      box(ctx, n.x, n.y, n.w, Math.min(classHeader(n), n.h), [r, r, 0, 0]);
    }
    ctx.fill();
    ctx.beginPath();
    for (const n of large) {
      box(ctx, n.x, n.y, n.w, n.h, radius(n, CLASS_RADIUS, view));
      ctx.moveTo(n.x, n.y + classHeader(n));
      ctx.lineTo(n.x + n.w, n.y + classHeader(n));
    }
    ctx.stroke();
    if (view.names) drawClassTexts(ctx, scene, large, style, view);
  }
}

// «stereotype» and the name centred in the header; members left-aligned
// below. One pass per font.
function drawClassTexts(ctx, scene, nodes, style, view) {
  ctx.fillStyle = style.ink;
  ctx.textAlign = "center";
  ctx.font = font(NAME_FONT, 700);
  for (const n of nodes) {
    const name = remembered(scene, n, () => ellipsize(ctx, n.name || n.id, n.w - 2 * PAD));
    ctx.fillText(name, n.x + n.w / 2, n.y + classHeader(n) - 15);
  }
  if (!view.small) {
    ctx.textAlign = "start";
    return;
  }
  ctx.font = font(SMALL_FONT);
  for (const n of nodes) if (n.stereotype) ctx.fillText(`«${n.stereotype}»`, n.x + n.w / 2, n.y + 19);
  ctx.textAlign = "start";
  for (const n of nodes) {
    const members = remembered(scene, n.members, () => n.members.map((m) => ellipsize(ctx, m, n.w - 2 * PAD)));
    let y = n.y + classHeader(n) + 15;
    for (const line of members) {
      if (y > n.y + n.h - 4) break;
      ctx.fillText(line, n.x + PAD + 2, y);
      y += MEMBER_LINE_HEIGHT;
    }
  }
}

// Frames, parents before children: they lie under everything else.
export function drawFrameNodes(ctx, scene, indices, view) {
  drawFrames(ctx, scene, indices, view);
}

// Cards and class boxes: over the routes, so a straight grid line that
// crosses a box passes behind it instead of through its name.
export function drawLeafNodes(ctx, scene, indices, view) {
  drawCards(ctx, scene, indices, view);
  drawClasses(ctx, scene, indices, view);
}

// A ring around the hovered box and a light wash over it.
export function drawNodeHover(ctx, node, view) {
  const corner = node.group ? FRAME_RADIUS : node.style.kind === "class" ? CLASS_RADIUS : CARD_RADIUS;
  const r = radius(node, corner, view);
  ctx.beginPath();
  box(ctx, node.x, node.y, node.w, node.h, r);
  ctx.fillStyle = "rgba(245, 158, 11, 0.14)";
  ctx.fill();
  ctx.strokeStyle = HOVER;
  ctx.lineWidth = HOVER_WIDTH / view.scale;
  ctx.stroke();
}
