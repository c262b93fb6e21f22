// The page's tools around the WASM stage, added by attach_page:
//   - find: a search field (#c4-search, key "/") that finds elements by
//     name or id as you type; choosing one zooms to it and selects it;
//   - the selection panel (#c4-selection): the selected element's
//     relationships, one link (a[data-id]) per element at their other ends;
//     Escape clears the selection;
//   - the address: zoom, centre and selection live after "#" as
//     z=<zoom>&x=<centre x>&y=<centre y>&sel=<id>, so a link or a reload
//     opens the same view;
//   - keys: "+", "-" (also "−"), "0" (fit), the arrows (pan);
//   - downloads: SVG and PNG buttons in the board toolbar (the current
//     view; with Shift the whole drawing);
//   - window.c4Viewer, the viewer's interface for tests and tools.
import { PAGE_STYLE } from "./page_style.js";
import { loadedScene } from "./viewer_scene.js";
import { viewer } from "./viewer_state.js";

const RESULTS = 8;
// An element chosen from the find list fills this share of the stage, but
// is not shown beyond actual size (where every group is open), so that
// what surrounds it stays in view.
const CHOSEN_SHARE = 0.5;
const CHOSEN_LARGEST = 1;
// One arrow key pans this share of the stage.
const PAN_SHARE = 0.1;

let page = null;
let moved = false;  // the camera left the fit by a pan, not only by a zoom

function element(tag, attributes = {}, text = "") {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) el.setAttribute(key, value);
  if (text) el.textContent = text;
  return el;
}

function stageSize() {
  return { width: page.stage.clientWidth || window.innerWidth, height: page.stage.clientHeight || window.innerHeight };
}

// ---- camera ----

// Zooms so that the box fills a share of the stage, and centres it.
function zoomToNode(node) {
  const { width, height } = stageSize();
  const wanted = Math.min((CHOSEN_SHARE * width) / Math.max(node.w, 1), (CHOSEN_SHARE * height) / Math.max(node.h, 1),
    CHOSEN_LARGEST);
  page.board.zoomAt(width / 2, height / 2, wanted);
  centreOn(node.x + node.w / 2, node.y + node.h / 2);
}

function centreOn(x, y) {
  const camera = page.board.camera;
  const { width, height } = stageSize();
  camera.tx = width / 2 - x * camera.scale;
  camera.ty = height / 2 - y * camera.scale;
  moved = true;
  page.redraw();
}

function pan(dx, dy) {
  const camera = page.board.camera;
  camera.tx += dx;
  camera.ty += dy;
  moved = true;
  page.redraw();
}

function pressZoom(which) {
  document.querySelector(`.board-toolbar [data-zoom="${which}"]`)?.click();
}

// ---- the address ----

function round(value, digits) {
  const k = 10 ** digits;
  return Math.round(value * k) / k;
}

function fragmentNow() {
  const camera = page.board.camera;
  const parts = [];
  if (camera.userZoomed || moved) {
    const { width, height } = stageSize();
    parts.push(`z=${round(camera.scale, 4)}`, `x=${round((width / 2 - camera.tx) / camera.scale, 1)}`,
      `y=${round((height / 2 - camera.ty) / camera.scale, 1)}`);
  }
  const selected = viewer.selected();
  if (selected !== null) parts.push(`sel=${encodeURIComponent(selected)}`);
  return parts.length ? "#" + parts.join("&") : "";
}

function writeFragment() {
  const fragment = fragmentNow();
  if (fragment === location.hash || (fragment === "" && location.hash === "")) return;
  history.replaceState(history.state, "", location.pathname + location.search + fragment);
}

function readFragment() {
  const values = new URLSearchParams(location.hash.replace(/^#/, ""));
  const number = (key) => (values.has(key) && Number.isFinite(Number(values.get(key))) ? Number(values.get(key)) : null);
  return { z: number("z"), x: number("x"), y: number("y"), sel: values.get("sel") };
}

function applyFragment() {
  const { z, x, y, sel } = readFragment();
  if (sel !== null) viewer.select(sel);
  if (z !== null && z > 0) {
    const { width, height } = stageSize();
    page.board.zoomAt(width / 2, height / 2, z);
  }
  if (x !== null && y !== null) centreOn(x, y);
  else if (sel !== null && z === null) focusOn(sel);
  page.redraw();
}

// ---- the selection panel ----

function focusOn(id) {
  const scene = loadedScene();
  const i = scene?.nodeIndex.get(id);
  if (i === undefined) return;
  zoomToNode(scene.nodes[i]);
}

function choose(id) {
  viewer.select(id);
  focusOn(id);
}

function describe(edge) {
  const lines = (edge.label || "").split("\n");
  return lines.length > 1 ? lines.slice(1).join(" ") : lines[0];
}

function panelItem(scene, node, edges, selectedIndex) {
  const item = element("li");
  const link = element("a", { href: "#sel=" + encodeURIComponent(node.id), "data-id": node.id });
  link.append(element("span", { class: "kind" }, node.kind), element("span", { class: "name" }, node.name || node.id));
  item.append(link);
  for (const edge of edges) {
    const outgoing = scene.nodeIndex.get(edge.to) === node.index;
    const arrow = selectedIndex < 0 ? "" : outgoing ? "→ " : "← ";
    item.append(element("span", { class: "rel", "data-edge": edge.id }, arrow + describe(edge)));
  }
  return item;
}

function renderPanel(panel) {
  const scene = loadedScene();
  const id = viewer.selected();
  panel.replaceChildren();
  if (!scene || id === null) {
    panel.hidden = true;
    return;
  }
  const related = viewer.related();
  const node = scene.nodeIndex.has(id) ? scene.nodes[scene.nodeIndex.get(id)] : null;
  const edge = node ? null : scene.edges[scene.edgeIndex.get(id)];
  const head = element("header");
  head.append(element("span", { class: "kind" }, node ? node.kind : "relationship"),
    element("strong", {}, node ? node.name || node.id : describe(edge)));
  const close = element("button", { type: "button", class: "close", "aria-label": "Clear selection" }, "×");
  close.addEventListener("click", () => viewer.select(null));
  head.append(close);
  const count = node ? `${related.edges.length} relationship${related.edges.length === 1 ? "" : "s"}` : "";
  const list = element("ul");
  for (const other of related.nodes) {
    const through = related.edges.filter((e) => e.from === other.id || e.to === other.id);
    list.append(panelItem(scene, other, node ? through : [], node ? node.index : -1));
  }
  panel.append(head);
  if (count) panel.append(element("p", { class: "count" }, count));
  panel.append(list);
  panel.hidden = false;
}

// ---- find ----

function rank(node, query) {
  const name = (node.name || "").toLowerCase();
  const id = node.id.toLowerCase();
  if (name === query || id === query) return 0;
  if (name.startsWith(query) || id.startsWith(query)) return 1;
  if (name.split(/[\s\-_.]+/).some((word) => word.startsWith(query))) return 2;
  if (name.includes(query) || id.includes(query)) return 3;
  return -1;
}

function matches(text) {
  const scene = loadedScene();
  const query = text.trim().toLowerCase();
  if (!scene || !query) return [];
  const found = [];
  for (const node of scene.nodes) {
    const r = rank(node, query);
    if (r >= 0) found.push([r, node]);
  }
  found.sort((a, b) => a[0] - b[0] || (a[1].name || a[1].id).localeCompare(b[1].name || b[1].id));
  return found.slice(0, RESULTS).map(([, node]) => node);
}

function findBox() {
  const box = element("div", { class: "c4-find", role: "search" });
  const input = element("input", { id: "c4-search", type: "search", placeholder: "Find (/)",
    "aria-label": "Find an element by name or id", autocomplete: "off", spellcheck: "false" });
  const list = element("ul", { class: "c4-find-results", role: "listbox", "aria-label": "Elements found" });
  let shown = [];
  let active = 0;

  function show() {
    shown = matches(input.value);
    active = 0;
    list.replaceChildren(...shown.map((node, k) => {
      const item = element("li", { role: "option", "data-id": node.id, "aria-selected": String(k === active) });
      item.append(element("span", { class: "kind" }, node.kind), element("span", { class: "name" }, node.name || node.id));
      if (node.name && node.name !== node.id) item.append(element("code", {}, node.id));
      item.addEventListener("mousedown", (event) => {
        event.preventDefault();
        pick(node);
      });
      return item;
    }));
    list.hidden = shown.length === 0;
  }

  function pick(node) {
    list.hidden = true;
    input.blur();
    choose(node.id);
  }

  function move(step) {
    if (!shown.length) return;
    active = (active + step + shown.length) % shown.length;
    [...list.children].forEach((li, k) => li.setAttribute("aria-selected", String(k === active)));
  }

  input.addEventListener("input", show);
  input.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (shown.length) pick(shown[active]);
    } else if (event.key === "Escape") {
      input.value = "";
      show();
      input.blur();
    }
    event.stopPropagation();
  });
  input.addEventListener("blur", () => { list.hidden = true; });
  input.addEventListener("focus", show);
  list.hidden = true;
  box.append(input, list);
  return { box, input };
}

// ---- keys and downloads ----

function onKey(event, search) {
  if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const typing = event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement;
  if (typing) return;
  const { width, height } = stageSize();
  const keys = {
    "/": () => search.focus(),
    "+": () => pressZoom("+"),
    "=": () => pressZoom("+"),
    "-": () => pressZoom("-"),
    "−": () => pressZoom("-"),
    "0": () => { moved = false; pressZoom("reset"); },
    ArrowLeft: () => pan(PAN_SHARE * width, 0),
    ArrowRight: () => pan(-PAN_SHARE * width, 0),
    ArrowUp: () => pan(0, PAN_SHARE * height),
    ArrowDown: () => pan(0, -PAN_SHARE * height),
    Escape: () => viewer.select(null),
  };
  const action = keys[event.key];
  if (!action) return;
  event.preventDefault();
  action();
}

function exportButtons() {
  const toolbar = document.querySelector(".board-toolbar");
  if (!toolbar) return;
  for (const [kind, label] of [["svg", "SVG"], ["png", "PNG"]]) {
    const button = element("button", { type: "button", "data-export": kind,
      "aria-label": `Download ${label} (Shift: the whole drawing)`, title: `Download ${label} (Shift: the whole drawing)` },
    label);
    button.addEventListener("click", (event) => viewer.download(kind, event.shiftKey));
    toolbar.append(button);
  }
}

export function attachPage(attached) {
  page = attached;
  viewer.useRedraw(page.redraw);
  const style = element("style", {}, PAGE_STYLE);
  document.head.append(style);
  const { box, input } = findBox();
  const panel = element("aside", { id: "c4-selection", class: "c4-selection", "aria-label": "Selection" });
  panel.hidden = true;
  document.body.append(box, panel);
  panel.addEventListener("click", (event) => {
    const link = event.target.closest && event.target.closest("a[data-id]");
    if (!link) return;
    event.preventDefault();
    choose(link.dataset.id);
  });
  exportButtons();
  document.addEventListener("keydown", (event) => onKey(event, input));
  // A drag pans; the reset button returns to the fit.
  page.stage.addEventListener("pointermove", (event) => { if (event.buttons) moved = true; });
  document.querySelector('.board-toolbar [data-zoom="reset"]')?.addEventListener("click", () => { moved = false; });
  let selected = viewer.selected();
  viewer.onFrame(() => {
    if (viewer.selected() !== selected) {
      selected = viewer.selected();
      renderPanel(panel);
    }
    writeFragment();
  });
  window.addEventListener("hashchange", applyFragment);
  window.c4Viewer = viewer;
  applyFragment();
}
