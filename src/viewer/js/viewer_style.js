// Colours, fonts and sizes of the drawing. The layer colours are those of
// the page's legend, so a box and its legend swatch match.

export const FONT_FAMILY = 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif';
export const MONO_FAMILY = 'ui-monospace, SFMono-Regular, Menlo, Consolas, "DejaVu Sans Mono", monospace';

export const INK = "#0f172a";
export const MUTED = "#475569";
export const PAPER = "#ffffff";
export const EDGE = "#4338ca";
export const LABEL_INK = "#312e81";
export const LABEL_FILL = "rgba(255, 255, 255, 0.94)";
export const LABEL_LINE = "#c7d2fe";
export const PORT_LINE = "#312e81";
export const NOTE_FILL = "#fef9c3";
export const NOTE_LINE = "#ca8a04";
export const NOTE_INK = "#713f12";
export const HOVER = "#f59e0b";

// Sizes in scene units, as the layout sized the boxes: names at 13, kind
// captions, stereotypes and members at 11, edge labels at 10.
export const NAME_FONT = 13;
export const SMALL_FONT = 11;
export const LABEL_FONT = 10;
export const LABEL_LINE_HEIGHT = 12;
export const MEMBER_LINE_HEIGHT = 16;
export const FRAME_HEADER = 32;
export const CARD_RADIUS = 8;
export const FRAME_RADIUS = 10;
export const ARROW = 10;

// Text smaller than this on screen (CSS pixels) is left out: it could not
// be read, and drawing it is most of a frame's cost.
export const MIN_TEXT_PIXELS = 3.5;

// Ports (diamonds 9 across) are left out below this zoom, where they would
// be specks on the box borders.
export const PORT_MIN_SCALE = 0.4;

// Line widths in screen pixels, whatever the zoom.
export const EDGE_WIDTH = 1.5;
export const HOVER_WIDTH = 3;
export const BOX_LINE_WIDTH = 1.25;

// Leaf card styles by kind. Styles are shared objects, so the drawing code
// can batch the boxes of one style into one path.
const card = (style) => ({ kind: "card", ...style });
const frame = (style) => ({ kind: "frame", ...style });

const CARDS = {
  person: card({ fill: "#08427B", line: "#052e56", ink: "#ffffff", caption: "Person" }),
  software_system: card({ fill: "#1168BD", line: "#0b4884", ink: "#ffffff", caption: "Software System" }),
  external: card({ fill: "#94a3b8", line: "#64748b", ink: "#0f172a", caption: "External System" }),
  container: card({ fill: "#23A2D9", line: "#1a7aa4", ink: "#ffffff", caption: "Container" }),
  component: card({ fill: "#a5b4fc", line: "#6366f1", ink: "#1e1b4b", caption: "Component" }),
};
const UNKNOWN_CARD = card({ fill: "#e2e8f0", line: "#94a3b8", ink: INK, caption: "" });

// UML class boxes: plain classes in the code violet, interfaces in green.
const CLASS = { kind: "class", header: "#ddd6fe", body: "#f5f3ff", line: "#6d28d9", ink: "#2e1065" };
const INTERFACE = { kind: "class", header: "#a7f3d0", body: "#ecfdf5", line: "#047857", ink: "#064e3b" };

// Frames (boxes that hold other boxes): a light tint of the layer colour.
const FRAMES = {
  context: frame({ fill: "rgba(17, 104, 189, 0.05)", band: "rgba(17, 104, 189, 0.12)", line: "#1168BD", ink: "#0b4884" }),
  container: frame({ fill: "rgba(35, 162, 217, 0.06)", band: "rgba(35, 162, 217, 0.14)", line: "#1a7aa4", ink: "#0e5675" }),
  component: frame({ fill: "rgba(99, 102, 241, 0.05)", band: "rgba(99, 102, 241, 0.13)", line: "#6366f1", ink: "#312e81" }),
  code: frame({ fill: "rgba(109, 40, 217, 0.04)", band: "rgba(109, 40, 217, 0.11)", line: "#6d28d9", ink: "#2e1065" }),
  external: frame({ fill: "rgba(100, 116, 139, 0.05)", band: "rgba(100, 116, 139, 0.13)", line: "#64748b", ink: "#334155" }),
};

// The drawing style of a node, chosen once per scene.
export function styleOf(node) {
  if (node.group) return FRAMES[node.layer] || FRAMES[node.kind] || FRAMES.context;
  if (node.kind === "code") return node.stereotype === "Interface" ? INTERFACE : CLASS;
  return CARDS[node.kind] || UNKNOWN_CARD;
}

export function font(size, weight = 400, family = FONT_FAMILY) {
  return `${weight} ${size}px ${family}`;
}
