// What the built viewer module measures and places for scene files, as the
// native test of the viewer against the engine reads it (one JSON array on
// standard output, one entry per scene): per edge the label where the scene
// or the engine's placer put it, [x, y, min_x, min_y, max_x, max_y, note]
// (null for none); per node the width of its name at 13 and per edge the
// width of its label at 10.
//
// Usage: node engine_report.mjs VIEWER_DIR SCENE.json...
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [viewerDir, ...files] = process.argv.slice(2);
const viewer = await import(pathToFileURL(path.join(viewerDir, "borvane_c4_wasm.js")).href);
await viewer.default({ module_or_path: readFileSync(path.join(viewerDir, "borvane_c4_wasm_bg.wasm")) });
const { module } = await import(pathToFileURL(path.join(viewerDir, "viewer_module.js")).href);
const { textWidth } = await import(pathToFileURL(path.join(viewerDir, "viewer_module.js")).href);

const report = files.map((file) => {
  const text = readFileSync(file, "utf8");
  const scene = JSON.parse(text);
  viewer.visible_ids(text, 0, 0, 0, 0);  // loads the scene
  const w = module();
  const count = w.viewer_count(1);
  const placed = new Float64Array(w.memory.buffer, w.viewer_placed_labels(), count * 7).slice();
  const labels = [];
  for (let e = 0; e < count; e++) {
    const row = Array.from(placed.subarray(7 * e, 7 * e + 7));
    labels.push(Number.isNaN(row[0]) ? null : row);
  }
  return {
    labels,
    nameWidths: scene.nodes.map((n) => textWidth(n.name, 13)),
    labelWidths: scene.edges.map((e) => textWidth(e.label, 10)),
  };
});
process.stdout.write(JSON.stringify(report));
