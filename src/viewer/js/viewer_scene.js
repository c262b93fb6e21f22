// The scene as this side sees it: the records the module parsed, copied out
// once per scene text (ids, names, boxes and links for finding, selecting
// and listing), and the module's hit tests and viewport queries.
import { doubles, module, parseScene, textTable, uint32s } from "./viewer_module.js";

// The texts of each record, in the order of the module's text table.
const NODE = ["id", "kind", "layer", "name", "parentId", "stereotype", "url"];
const EDGE = ["id", "from", "to", "label", "kind"];

function readNodes(w, text) {
  const count = w.viewer_count(0);
  const boxes = doubles(w.viewer_node_boxes(), count * 4) || new Float64Array(0);
  const flags = uint32s(w.viewer_node_flags(), count * 3);
  const first = uint32s(w.viewer_text_node_first(), count);
  const nodes = new Array(count);
  for (let i = 0; i < count; i++) {
    const node = { index: i, group: flags[3 * i] === 1, depth: flags[3 * i + 1],
      x: boxes[4 * i], y: boxes[4 * i + 1], w: boxes[4 * i + 2], h: boxes[4 * i + 3] };
    NODE.forEach((key, k) => { node[key] = text(first[i] + k); });
    nodes[i] = node;
  }
  return nodes;
}

function readEdges(w, text) {
  const count = w.viewer_count(1);
  const first = w.viewer_text_edge_first();
  const edges = new Array(count);
  for (let i = 0; i < count; i++) {
    const edge = { index: i };
    EDGE.forEach((key, k) => { edge[key] = text(first + EDGE.length * i + k); });
    edges[i] = edge;
  }
  return edges;
}

function readPorts(w, text) {
  const count = w.viewer_count(2);
  const first = w.viewer_text_port_first();
  const points = doubles(w.viewer_port_points(), count * 2) || new Float64Array(0);
  const ports = new Array(count);
  for (let i = 0; i < count; i++) {
    ports[i] = { id: text(first + 2 * i), nodeId: text(first + 2 * i + 1), x: points[2 * i], y: points[2 * i + 1] };
  }
  return ports;
}

function indexById(list) {
  const map = new Map();
  list.forEach((item, i) => { if (!map.has(item.id)) map.set(item.id, i); });
  return map;
}

let current = null;

// The scene of a text, parsed only when the text differs from the last one
// (the page hands over the same string every frame, so this is one compare).
export function sceneOf(sceneText) {
  if (current && current.text === sceneText) return current;
  current = null;
  parseScene(sceneText);
  const w = module();
  const text = textTable();
  const nodes = readNodes(w, text);
  const edges = readEdges(w, text);
  current = {
    text: sceneText,
    width: w.viewer_size(0),
    height: w.viewer_size(1),
    nodes,
    edges,
    ports: readPorts(w, text),
    nodeIndex: indexById(nodes),
    edgeIndex: indexById(edges),
    firstEdge: w.viewer_first_edge(),
    firstPort: w.viewer_first_port(),
  };
  return current;
}

// The scene loaded last, or null.
export function loadedScene() {
  return current;
}

// The primitive numbers the viewport (scene coordinates) shows, ascending:
// nodes first, then edges, then ports.
export function visible(x0, y0, x1, y1) {
  const w = module();
  const count = w.viewer_cull(x0, y0, x1, y1);
  return uint32s(w.viewer_cull_result(), count);
}

// What the last frame drew at a scene point (indices, or -1).
export function nodeIndexAt(x, y, frames = false) {
  return module().viewer_pick_node(x, y, frames ? 1 : 0);
}

export function edgeIndexAt(x, y, tolerance) {
  return module().viewer_pick_edge(x, y, tolerance);
}

// The boxes and routes a selection brings (indices), after setFocus.
export function related() {
  const w = module();
  return {
    edges: Array.from(uint32s(w.viewer_related_edges(), w.viewer_related_edge_count())),
    nodes: Array.from(uint32s(w.viewer_related_nodes(), w.viewer_related_node_count())),
  };
}
