// The scene as the drawing code sees it: the records the module parsed,
// copied out once per scene text, and the viewport and hit-test queries.
import { doubles, module, parseScene, textTable, uint32s } from "./viewer_module.js";
import { styleOf } from "./viewer_style.js";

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
    const node = { group: flags[3 * i] === 1, depth: flags[3 * i + 1],
      x: boxes[4 * i], y: boxes[4 * i + 1], w: boxes[4 * i + 2], h: boxes[4 * i + 3], members: [] };
    NODE.forEach((key, k) => { node[key] = text(first[i] + k); });
    for (let m = 0; m < flags[3 * i + 2]; m++) node.members.push(text(first[i] + NODE.length + m));
    node.style = styleOf(node);
    nodes[i] = node;
  }
  return nodes;
}

function readEdges(w, text) {
  const count = w.viewer_count(1);
  const first = w.viewer_text_edge_first();
  const edges = new Array(count);
  for (let i = 0; i < count; i++) {
    const edge = {};
    EDGE.forEach((key, k) => { edge[key] = text(first + EDGE.length * i + k); });
    edge.route = doubles(w.viewer_edge_route(i), w.viewer_edge_route_length(i) * 2) || new Float64Array(0);
    const label = doubles(w.viewer_edge_label(i), 6);
    edge.labelAt = label && { x: label[0], y: label[1], box: { x0: label[2], y0: label[3], x1: label[4], y1: label[5] } };
    edge.lines = label ? edge.label.split("\n") : [];
    edge.note = w.viewer_edge_note(i) === 1;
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

let current = null;

// The scene of a text, parsed only when the text differs from the last one
// (the page hands over the same string every frame, so this is one compare).
export function sceneOf(sceneText) {
  if (current && current.text === sceneText) return current;
  current = null;
  parseScene(sceneText);
  const w = module();
  const text = textTable();
  current = {
    text: sceneText,
    width: w.viewer_size(0),
    height: w.viewer_size(1),
    nodes: readNodes(w, text),
    edges: readEdges(w, text),
    ports: readPorts(w, text),
    firstEdge: w.viewer_first_edge(),
    firstPort: w.viewer_first_port(),
    cache: new Map(),  // per-node text layout, filled by the drawing code
  };
  return current;
}

// The primitive numbers the viewport (scene coordinates) shows, ascending:
// nodes first, then edges, then ports.
export function visible(x0, y0, x1, y1) {
  const w = module();
  const count = w.viewer_cull(x0, y0, x1, y1);
  return uint32s(w.viewer_cull_result(), count);
}

export function nodeIndexAt(x, y) {
  return module().viewer_hit_node(x, y);
}

export function edgeIndexAt(x, y, tolerance) {
  return module().viewer_hit_edge(x, y, tolerance);
}
