// Fitting texts into boxes: word wrapping and ellipses, measured with the
// canvas at the drawing's own font sizes. Results are kept per scene, since
// they do not depend on the zoom.

const ELLIPSIS = "…";

// The text cut with an ellipsis so that it is at most maxWidth wide.
export function ellipsize(ctx, text, maxWidth) {
  if (ctx.measureText(text).width <= maxWidth) return text;
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (ctx.measureText(text.slice(0, mid) + ELLIPSIS).width <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  return text.slice(0, lo).trimEnd() + ELLIPSIS;
}

// The text broken at spaces into at most maxLines lines of maxWidth; the
// last line ends in an ellipsis when the text does not fit.
export function wrap(ctx, text, maxWidth, maxLines) {
  const words = text.split(/\s+/).filter(Boolean);
  const lines = [];
  let line = "";
  for (let i = 0; i < words.length; i++) {
    const candidate = line ? line + " " + words[i] : words[i];
    if (!line || ctx.measureText(candidate).width <= maxWidth) {
      line = candidate;
      continue;
    }
    if (lines.length === maxLines - 1) {
      lines.push(ellipsize(ctx, words.slice(i).reduce((a, w) => a + " " + w, line), maxWidth));
      return lines;
    }
    lines.push(ellipsize(ctx, line, maxWidth));
    line = words[i];
  }
  if (line) lines.push(ellipsize(ctx, line, maxWidth));
  return lines;
}

// A per-scene memo: the value for key, computed once.
export function remembered(scene, key, compute) {
  let value = scene.cache.get(key);
  if (value === undefined) {
    value = compute();
    scene.cache.set(key, value);
  }
  return value;
}
