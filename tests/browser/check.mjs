// Opens served pages in headless Chromium and reports what a person would see.
//
// Usage: node check.mjs CONFIG.json
// CONFIG: {"base": "http://127.0.0.1:PORT", "outDir": "...", "chromium": "/usr/bin/chromium",
//          "userDataDir": "...", "hostile": false, "offline": false,
//          "pages": [{"name": "...", "path": "/...", "kind": "mermaid-view" | "wasm-view" | "flow" | "plain",
//                     "viewport": {"width": 390, "height": 844}, "zoom": true,
//                     "hover": "node id", "open": true,
//                     "tools": {"zooms": [["node id", zoom]...], "select": "id", "edge": "relationship id",
//                               "click": "id", "search": "text"}}]}
// Output: one JSON object on standard output, {"pages": [...], "alarms": [...]}, one entry per
// page with its status, console errors, failed responses, a screenshot path and what the
// page's kind lets us look at. With "offline" every request that does not go to base is
// refused as if there were no network, and each page lists the addresses it requested.
// The caller decides what is right; this script only fails
// (exit 2) when the browser cannot be driven at all.
import { readFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const config = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const WAIT = 30000;
const SHORT = 5000;
const WIDE = { width: 1280, height: 800 };

// Anything a hostile text manages to run ends up here: alert and friends are
// replaced, and the flag that every payload sets reports itself when set.
const alarms = [];
const GUARD = `(() => {
  const report = (what) => { try { window.__borvaneAlarm(what + ' at ' + location.href); } catch (e) {} };
  for (const name of ['alert', 'confirm', 'prompt', 'print']) {
    window[name] = (m) => { report(name + '(' + String(m) + ')'); };
  }
  Object.defineProperty(window, '__pwned', {
    configurable: false,
    get() { return undefined; },
    set(v) { report('__pwned=' + String(v)); },
  });
})();`;

function scanSource() {
  // Runs in the page: markup that a payload could only have produced by escaping.
  const found = [];
  for (const el of document.querySelectorAll('*')) {
    for (const attr of el.getAttributeNames()) {
      const value = el.getAttribute(attr) || '';
      if (/^on/i.test(attr)) found.push(`${el.tagName.toLowerCase()}[${attr}]`);
      if (/^\s*(javascript|data|vbscript):/i.test(value) && ['href', 'src', 'xlink:href', 'action', 'formaction'].includes(attr)) {
        found.push(`${el.tagName.toLowerCase()}[${attr}=${value.slice(0, 60)}]`);
      }
    }
    const tag = el.tagName.toLowerCase();
    if (['iframe', 'object', 'embed', 'img', 'base', 'form'].includes(tag)) found.push(tag);
    // Data blocks (the embedded scene JSON) are never run; any other script is.
    const data = tag === 'script' && (el.getAttribute('type') || '').toLowerCase() === 'application/json';
    if (tag === 'script' && !data && /__pwned|alert\(/.test(el.textContent || '')) found.push('script with payload');
    if (data && el.id !== 'c4-scene') found.push('extra data block');
  }
  return found;
}

async function mermaidView(page, entry) {
  const out = {};
  await page.waitForSelector('#board-world svg', { timeout: WAIT });
  out.svgDrawn = true;
  // Mermaid can put its svg in place before it marks what it drew (a loaded
  // machine shows the gap): wait for the mark, which an error picture has too.
  await page.waitForSelector('#board-world svg[aria-roledescription]', { timeout: SHORT }).catch(() => {});
  // Mermaid draws its own "syntax error" picture when it cannot parse: that is no diagram.
  out.diagram = await page.evaluate(() => document.querySelector('#board-world svg').getAttribute('aria-roledescription'));
  const state = () => page.evaluate(() => ({
    transform: document.getElementById('board-world').style.transform,
    label: document.querySelector('[data-zoom="reset"]').textContent.trim(),
  }));
  // The first fit may still be settling: wait until the label reads Fit.
  await page.waitForFunction(() => document.querySelector('[data-zoom="reset"]').textContent.trim() === 'Fit',
    null, { timeout: SHORT }).catch(() => {});
  out.before = await state();
  if (entry.zoom) {
    await page.click('[data-zoom="+"]');
    await page.waitForFunction((t) => document.getElementById('board-world').style.transform !== t,
      out.before.transform, { timeout: SHORT }).catch(() => {});
    out.zoomedIn = await state();
    await page.click('[data-zoom="-"]');
    await page.click('[data-zoom="-"]');
    await page.waitForFunction((t) => document.getElementById('board-world').style.transform !== t,
      out.zoomedIn.transform, { timeout: SHORT }).catch(() => {});
    out.zoomedOut = await state();
    await page.click('[data-zoom="reset"]');
    await page.waitForFunction(() => document.querySelector('[data-zoom="reset"]').textContent.trim() === 'Fit',
      null, { timeout: SHORT }).catch(() => {});
    out.reset = await state();
  }
  return out;
}

// Runs in the page: a checksum of the canvas pixels and how many are not blank.
function canvasPixels() {
  const canvas = document.getElementById('c4-canvas');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let hash = 0;
  let inked = 0;
  for (let i = 0; i < data.length; i += 4) {
    const v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (data[i + 3] << 24);
    hash = (Math.imul(hash, 31) + v) | 0;
    if (data[i + 3] !== 0) inked++;
  }
  return { hash, inked, total: data.length / 4 };
}

// Runs in the page: the client point at the centre of a scene node, with the
// camera of the first fit (the stage script's own rule).
function nodeCentre(id) {
  const scene = JSON.parse(document.getElementById('c4-scene').textContent);
  const stage = document.querySelector('main.stage');
  const sw = Math.max(stage.clientWidth, 280);
  const sh = Math.max(stage.clientHeight, 200);
  const width = Math.max(scene.width, 1);
  const height = Math.max(scene.height, 1);
  const sx = (sw - 32) / width;
  const sy = (sh - 32) / height;
  const scale = Math.max(matchMedia('(max-width: 720px)').matches ? Math.min(sx, sy) : sx, 0.05);
  const tx = (sw - width * scale) / 2;
  const ty = height * scale <= sh ? (sh - height * scale) / 2 : 16;
  const node = scene.nodes.find((n) => n.id === id);
  const rect = stage.getBoundingClientRect();
  return node && { x: rect.left + tx + (node.x + node.w / 2) * scale, y: rect.top + ty + (node.y + node.h / 2) * scale };
}

const nextFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function wasmState(page) {
  return page.evaluate(() => {
    const box = document.getElementById('c4-boot-status');
    const link = document.querySelector('a.fallback-link');
    return {
      bootStatus: box ? box.textContent : null,
      statusClass: box ? box.className : null,
      statusVisible: box ? !box.hidden && getComputedStyle(box).display !== 'none' : false,
      fallbackHref: link ? link.getAttribute('href') : null,
      fallbackText: link ? link.textContent : null,
      fallbackVisible: link ? link.getBoundingClientRect().width > 0 : false,
      label: document.querySelector('[data-zoom="reset"]').textContent.trim(),
      cursor: document.querySelector('main.stage').style.cursor,
    };
  });
}

// The viewer boots (or shows its failure); then, as asked by the entry, a
// box is hovered and clicked and the zoom buttons are pressed, with the
// canvas pixels taken after each step.
async function wasmView(page, entry, context) {
  const out = {};
  await page.waitForFunction(() => {
    const box = document.getElementById('c4-boot-status');
    return box && (box.hidden || /^WASM (render )?failed/.test(box.textContent));
  }, null, { timeout: WAIT }).catch(() => {});
  await nextFrames(page);
  Object.assign(out, await wasmState(page));
  if (out.statusVisible) return out;
  out.pixels = await page.evaluate(canvasPixels);
  if (entry.hover) {
    const at = await page.evaluate(nodeCentre, entry.hover);
    await page.mouse.move(at.x, at.y);
    await nextFrames(page);
    out.hovered = { ...(await wasmState(page)), pixels: await page.evaluate(canvasPixels) };
    if (entry.open) {
      const opened = context.waitForEvent('page', { timeout: SHORT }).catch(() => null);
      await page.mouse.down();
      await page.mouse.up();
      const popup = await opened;
      out.opened = popup ? popup.url() || 'about:blank' : null;
      if (popup) await popup.close().catch(() => {});
    }
    await page.mouse.move(2, 2);
  }
  if (entry.zoom) {
    const press = async (zoom) => {
      await page.click(`[data-zoom="${zoom}"]`);
      await nextFrames(page);
      return { ...(await wasmState(page)), pixels: await page.evaluate(canvasPixels) };
    };
    out.zoomedIn = await press('+');
    await press('-');
    out.zoomedOut = await press('-');
    out.reset = await press('reset');
  }
  return out;
}

// Runs in the page: what the viewer drew, measured in its own draw list:
// the smallest text, and how many drawn labels cover a box (a card, a class
// box, a summary, or a frame's header band), a port or another label.
function measureFrame() {
  const v = window.c4Viewer;
  const scale = v.scale();
  const texts = v.drawnTexts();
  const labels = v.drawnLabels();
  const ports = v.drawnPorts();
  const boxes = v.drawnBoxes().map((b) => (b.role === 0 ? { ...b, h: Math.min(b.h, 32 * scale) } : b));
  const hit = (a, b) => a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
  const covered = { box: [], port: [], label: [] };
  labels.forEach((l, i) => {
    for (const b of boxes) if (hit(l, b)) covered.box.push(`${l.id} over ${b.id}`);
    for (const p of ports) if (hit(l, p)) covered.port.push(`${l.id} over ${p.id}`);
    for (const m of labels.slice(i + 1)) if (hit(l, m)) covered.label.push(`${l.id} over ${m.id}`);
  });
  return { scale, texts: texts.map((t) => t.text), minText: Math.min(...texts.map((t) => t.size)), labels: labels.length,
    boxes: boxes.length, covered, hash: location.hash, selected: v.selected() };
}

// Runs in the page: the client point at the centre of a scene node with the current camera.
function nodeOnScreen(id) {
  const scene = JSON.parse(document.getElementById('c4-scene').textContent);
  const node = scene.nodes.find((n) => n.id === id);
  const box = window.c4Viewer.drawnBoxes().find((b) => b.id === id);
  const rect = document.querySelector('main.stage').getBoundingClientRect();
  return node && box ? { x: rect.left + box.x + box.w / 2, y: rect.top + box.y + Math.min(box.h / 2, 16) } : null;
}

// Runs in the page: a camera at `z` centred on a node, through the address.
function lookAt([id, z]) {
  const scene = JSON.parse(document.getElementById('c4-scene').textContent);
  const node = scene.nodes.find((n) => n.id === id) || { x: 0, y: 0, w: scene.width, h: scene.height };
  location.hash = `z=${z}&x=${node.x + node.w / 2}&y=${node.y + node.h / 2}`;
}

async function download(page, context, selector, withShift) {
  const waiting = page.waitForEvent('download', { timeout: WAIT });
  await page.click(selector, withShift ? { modifiers: ['Shift'] } : {});
  const file = await waiting;
  const where = path.join(config.outDir, file.suggestedFilename());
  await file.saveAs(where);
  return { name: file.suggestedFilename(), where, bytes: readFileSync(where) };
}

// The viewer's tools, as the entry asks: readable texts and clear labels at
// fit and at zoom levels (screenshots of each), a selection by id, by a
// click and cleared by Escape, find, the address after a reload, and the
// two downloads.
async function viewerTools(page, entry, context) {
  const out = { zooms: [] };
  const shot = (what) => page.screenshot({ path: path.join(config.outDir, `${entry.name}-${what}.png`) });
  out.fit = await page.evaluate(measureFrame);
  await shot('fit');
  for (const [id, z] of entry.tools.zooms) {
    await page.evaluate(lookAt, [id, z]);
    await nextFrames(page);
    out.zooms.push({ at: id, z, ...(await page.evaluate(measureFrame)) });
    await shot(`zoom-${z}`);
  }
  const { select, click, search } = entry.tools;
  out.select = await page.evaluate((id) => {
    window.c4Viewer.select(id);
    return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done({
      selected: window.c4Viewer.selected(),
      panel: [...document.querySelectorAll('#c4-selection a[data-id]')].map((a) => a.dataset.id),
      panelVisible: !document.getElementById('c4-selection').hidden,
      hash: location.hash,
    }))));
  }, select);
  out.selectFrame = await page.evaluate(measureFrame);
  await shot('selected');
  // A relationship selected by its id: the panel lists its two ends.
  if (entry.tools.edge) {
    out.edge = await page.evaluate((id) => {
      window.c4Viewer.select(id);
      return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done({
        selected: window.c4Viewer.selected(),
        panel: [...document.querySelectorAll('#c4-selection a[data-id]')].map((a) => a.dataset.id),
      }))));
    }, entry.tools.edge);
    out.edgeFrame = await page.evaluate(measureFrame);
  }
  await page.keyboard.press('Escape');
  await nextFrames(page);
  out.escaped = await page.evaluate(() => ({ selected: window.c4Viewer.selected(),
    panelVisible: !document.getElementById('c4-selection').hidden, hash: location.hash }));
  // A click on a box selects it.
  await page.evaluate(lookAt, [click, 1]);
  await nextFrames(page);
  const at = await page.evaluate(nodeOnScreen, click);
  if (at) {
    await page.mouse.click(at.x, at.y);
    await nextFrames(page);
  }
  out.clicked = await page.evaluate(() => window.c4Viewer.selected());
  await page.keyboard.press('Escape');
  // Find: "/" focuses the field, typing lists, Enter chooses the first.
  await page.click('[data-zoom="reset"]');
  await nextFrames(page);
  const before = await page.evaluate(() => window.c4Viewer.scale());
  await page.keyboard.press('/');
  out.searchFocused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  await page.keyboard.type(search);
  out.searchListed = await page.evaluate(() => [...document.querySelectorAll('.c4-find-results li')].map((li) => li.dataset.id));
  await page.keyboard.press('Enter');
  await nextFrames(page);
  out.found = { ...(await page.evaluate(measureFrame)), before };
  // The address brings the same view back after a reload.
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.c4Viewer && document.getElementById('c4-boot-status').hidden, null,
    { timeout: WAIT });
  await nextFrames(page);
  out.reloaded = await page.evaluate(measureFrame);
  // Downloads of the view.
  const boxes = await page.evaluate(() => window.c4Viewer.drawnBoxes().length);
  const svg = await download(page, context, 'button[data-export="svg"]', false);
  out.svg = { name: svg.name, boxes, ...(await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return { parsed: !doc.querySelector('parsererror') && doc.documentElement.nodeName === 'svg',
      dataNodes: doc.querySelectorAll('[data-node]').length };
  }, svg.bytes.toString('utf8'))) };
  const png = await download(page, context, 'button[data-export="png"]', false);
  out.png = { name: png.name, size: png.bytes.length, signature: png.bytes.subarray(1, 4).toString('latin1') };
  const whole = await download(page, context, 'button[data-export="svg"]', true);
  out.wholeSvg = { name: whole.name, size: whole.bytes.length };
  return out;
}

async function flowPage(page) {
  await page.waitForSelector('pre.mermaid svg, #flow-render-error:not([hidden])', { timeout: WAIT });
  return page.evaluate(() => {
    const error = document.getElementById('flow-render-error');
    return {
      svgDrawn: document.querySelector('pre.mermaid svg') !== null,
      diagram: document.querySelector('pre.mermaid svg')?.getAttribute('aria-roledescription') ?? null,
      renderError: error && !error.hidden ? error.textContent : null,
    };
  });
}

// Hover, focus and click what a person would, so that handlers a payload
// smuggled in get their chance to run.
async function poke(page, base) {
  const targets = await page.$$('a, button, summary, svg g, svg text, code, td, li');
  for (const el of targets.slice(0, 80)) {
    await el.hover({ timeout: 1000, force: true }).catch(() => {});
  }
  for (let i = 0; i < 20; i++) await page.keyboard.press('Tab').catch(() => {});
  const clickable = await page.$$('svg g.node, svg .actor, svg g[id], summary');
  for (const el of clickable.slice(0, 20)) {
    await el.click({ timeout: 1000, force: true, noWaitAfter: true }).catch(() => {});
    if (!page.url().startsWith(base)) await page.goBack({ timeout: WAIT }).catch(() => {});
  }
}

async function panels(page) {
  return page.evaluate(() => Object.fromEntries(['c4-legend', 'c4-drills', 'c4-sources', 'c4-drill-up']
    .map((id) => [id, document.getElementById(id) ? document.getElementById(id).open : null])));
}

async function checkPage(context, entry) {
  const page = await context.newPage();
  const result = { name: entry.name, path: entry.path, kind: entry.kind, consoleErrors: [], pageErrors: [],
    badResponses: [], dialogs: [] };
  page.on('console', (msg) => { if (msg.type() === 'error') result.consoleErrors.push(msg.text()); });
  page.on('pageerror', (err) => result.pageErrors.push(String(err && err.message ? err.message : err)));
  page.on('response', (r) => { if (r.status() >= 400) result.badResponses.push(`${r.status()} ${r.url()}`); });
  if (config.offline) {
    result.requested = [];
    page.on('request', (r) => result.requested.push(r.url()));
  }
  page.on('requestfailed', (r) => result.badResponses.push(`failed ${r.url()} ${r.failure() && r.failure().errorText}`));
  page.on('dialog', (d) => { result.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  page.on('popup', (p) => { result.dialogs.push(`popup ${p.url()}`); p.close().catch(() => {}); });
  await page.setViewportSize(entry.viewport || WIDE);
  try {
    const response = await page.goto(config.base + entry.path, { waitUntil: 'load', timeout: WAIT });
    result.status = response ? response.status() : null;
    result.title = await page.title();
    if (entry.kind === 'mermaid-view') Object.assign(result, await mermaidView(page, entry));
    if (entry.kind === 'wasm-view') Object.assign(result, await wasmView(page, entry, context));
    if (entry.kind === 'wasm-view' && entry.tools && !result.statusVisible) {
      result.tools = await viewerTools(page, entry, context);
    }
    if (entry.kind === 'flow') Object.assign(result, await flowPage(page));
    await page.waitForLoadState('networkidle', { timeout: SHORT }).catch(() => {});
    if (entry.kind.endsWith('-view')) result.panels = await panels(page);
    result.screenshot = path.join(config.outDir, `${entry.name}.png`);
    await page.screenshot({ path: result.screenshot, timeout: WAIT });
    if (config.hostile) {
      result.suspicious = await page.evaluate(scanSource);
      await poke(page, config.base);
    }
  } catch (err) {
    result.failure = String(err && err.message ? err.message : err).split('\n')[0];
    await page.screenshot({ path: path.join(config.outDir, `${entry.name}-failed.png`) }).catch(() => {});
  }
  await page.close();
  return result;
}

async function main() {
  mkdirSync(config.outDir, { recursive: true });
  const context = await chromium.launchPersistentContext(config.userDataDir, {
    executablePath: config.chromium,
    headless: true,
    viewport: WIDE,
    acceptDownloads: true,
    timeout: WAIT,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--disable-dev-shm-usage'],
  });
  try {
    context.setDefaultTimeout(WAIT);
    await context.exposeBinding('__borvaneAlarm', (_source, what) => { alarms.push(String(what)); });
    await context.addInitScript(GUARD);
    if (config.offline) {
      await context.route('**/*', (route) => (route.request().url().startsWith(config.base + '/')
        ? route.continue() : route.abort('internetdisconnected')));
    }
    const pages = [];
    for (const entry of config.pages) pages.push(await checkPage(context, entry));
    process.stdout.write(JSON.stringify({ pages, alarms }));
  } finally {
    await context.close();
  }
}

main().catch((err) => {
  process.stderr.write(`check.mjs: ${err && err.stack ? err.stack : err}\n`);
  process.exit(2);
});
