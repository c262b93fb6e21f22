// The WebAssembly half of the viewer: loading it, and reading the scene
// records it parsed. Numbers come as runs in its memory; the texts as one
// UTF-8 buffer, decoded once, with the span of each text in it.

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// The module needs no host functions; these answer the few system calls the
// C library could reach on a fatal error, so a trap shows as an exception.
const IMPORTS = {
  wasi_snapshot_preview1: {
    fd_write: () => 52,
    fd_close: () => 52,
    fd_seek: () => 52,
    proc_exit: (code) => {
      throw new Error("viewer exited with code " + code);
    },
  },
};

let wasm = null;

async function instantiateFrom(source) {
  if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, IMPORTS);
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    return (await WebAssembly.instantiate(source, IMPORTS)).instance;
  }
  const response = source instanceof Response ? source : await fetch(source);
  if (!response.ok) throw new Error(`viewer module ${response.url}: HTTP ${response.status}`);
  // Streaming compilation needs the wasm content type; fall back otherwise.
  if ((response.headers.get("Content-Type") || "").startsWith("application/wasm")) {
    return (await WebAssembly.instantiateStreaming(response, IMPORTS)).instance;
  }
  return (await WebAssembly.instantiate(await response.arrayBuffer(), IMPORTS)).instance;
}

// Loads the module once; `source` is an address, a Response, bytes or a compiled module.
export async function loadModule(source) {
  if (wasm) return wasm;
  const instance = await instantiateFrom(source);
  instance.exports._initialize();
  wasm = instance.exports;
  return wasm;
}

export function module() {
  if (!wasm) throw new Error("the viewer module is not initialised: await its default export first");
  return wasm;
}

// The scene's texts: text(k) is the k-th text of the module's table, or
// null for an absent optional one.
export function textTable() {
  const all = decoder.decode(new Uint8Array(wasm.memory.buffer, wasm.viewer_texts(), wasm.viewer_texts_length()));
  const spans = uint32s(wasm.viewer_text_spans(), wasm.viewer_text_span_count() * 2);
  const ABSENT = 0xffffffff;
  return (k) => (spans[2 * k] === ABSENT ? null : all.slice(spans[2 * k], spans[2 * k + 1]));
}

// `count` doubles at a pointer, copied out (the memory may move later).
export function doubles(pointer, count) {
  if (pointer === 0) return null;
  return new Float64Array(wasm.memory.buffer, pointer, count).slice();
}

export function uint32s(pointer, count) {
  return new Uint32Array(wasm.memory.buffer, pointer, count).slice();
}

// Parses a scene text in the module; throws with the reader's message.
export function parseScene(sceneText) {
  const w = module();
  const bytes = encoder.encode(sceneText);
  const at = w.viewer_input(bytes.length);
  new Uint8Array(w.memory.buffer, at, bytes.length).set(bytes);
  if (!w.viewer_load(bytes.length)) {
    throw new Error("scene JSON: " + decoder.decode(new Uint8Array(w.memory.buffer, w.viewer_error(), w.viewer_error_length())));
  }
}

// `count` doubles at a pointer, viewed in place: valid until the next call
// into the module.
export function doublesInPlace(pointer, count) {
  return pointer === 0 ? new Float64Array(0) : new Float64Array(wasm.memory.buffer, pointer, count);
}

// UTF-8 text at a pointer, decoded.
export function utf8(pointer, length) {
  return length === 0 ? "" : decoder.decode(new Uint8Array(wasm.memory.buffer, pointer, length));
}

// The module's output text (an SVG document) of `length` bytes.
export function output(length) {
  return utf8(module().viewer_output(), length);
}

// The layout engine's width estimate of a text at a font size.
export function textWidth(text, font) {
  const w = module();
  const bytes = encoder.encode(text);
  const at = w.viewer_input(bytes.length);
  new Uint8Array(w.memory.buffer, at, bytes.length).set(bytes);
  return w.viewer_text_width(bytes.length, font);
}
