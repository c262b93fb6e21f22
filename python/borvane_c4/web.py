"""A small WSGI front end that serves the module's pages.

The native module only renders: it hands back complete HTML documents for the
view page, the flow pages and the decision pages. This application answers
their addresses, turns the module's failures into plain error pages and, when
asked to, serves a local copy of the Mermaid library so the pages work
without internet.

Links. The pages' links start with a base address. By default the
application makes every link relative to the server root, so the pages work
behind any host name and over plain http on localhost:

* the view page accepts an empty base and writes relative links itself;
* the decision and flow pages insist on an https base, so they are rendered
  with a per-process placeholder base that is removed from the finished
  page (it is random, so no model text can forge it).

With ``public_base`` set (an https address, checked when the application is
made), every page gets absolute links under that address instead.

Only the standard library is used; ``serve`` runs the application on the
threading WSGI server of ``wsgiref``, with a long listen queue, a cap on the
handler threads and an idle timeout, so that many clients are answered in
turn and silent ones cannot hold the server.
"""

from __future__ import annotations

import ctypes
import html
import json
import mimetypes
import os
import re
import secrets
import signal
import socketserver
import sys
import threading
import traceback
import urllib.parse
from collections.abc import Callable, Iterable
from pathlib import Path
from typing import Any
from wsgiref.simple_server import WSGIRequestHandler, WSGIServer, make_server

from borvane_c4 import _native, viewer_files
from borvane_c4.live_docs import LiveDocs
from borvane_c4.page_cache import PageCache

StartResponse = Callable[..., Any]
Environ = dict[str, Any]

MERMAID_ENTRY = "mermaid.esm.min.mjs"
MERMAID_PREFIX = "/static/mermaid/"
MERMAID_URL_VARIABLE = "BORVANE_C4_MERMAID_URL"
# Where the module's pages import Mermaid from when no other address is configured.
MERMAID_CDN_URL = "https://cdn.jsdelivr.net/npm/mermaid@11/dist/mermaid.esm.min.mjs"
# The project's own Mermaid package, installed by scripts/install-mermaid.sh (`make deps`).
PROJECT_MERMAID = Path(__file__).resolve().parents[2] / "vendor" / "mermaid" / "node_modules" / "mermaid"

DEFAULT_LAYER = "context"
DEFAULT_RENDERER = "mermaid"


def opening_renderer() -> str:
    """The renderer of the opening view: the WASM viewer when it is built."""
    return "wasm" if viewer_files.viewer_file("borvane_c4_wasm.js") is not None else DEFAULT_RENDERER


# The mode words of the engine, the one copy of them in this package (the
# module does not list them; tests/py/test_scene_call.py checks this copy
# against the engine). ALL_LAYERS_MODES are the texts the engine reads as the
# all-layers view (any letter case, blanks around them ignored); the first
# is the one this front end writes into links. Every other text, LAYER_MODE
# the one written, asks for the view of one layer.
ALL_LAYERS_MODES = ("all", "full", "landscape_all")
LAYER_MODE = "layer"

# A public base the application accepts: https, a plain host name with an
# optional port, and a path of plain characters. The module writes the base
# into links without escaping, so quotes, blanks, angle brackets, "?" and "#"
# must never reach it.
PUBLIC_BASE_PATTERN = re.compile(r"https://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~%/-]*)?")

# Query values are short texts; anything longer is not a request a page made.
MAX_QUERY_BYTES = 4096

# The kind of element whose inside a layer view shows, given as its parent.
# The other layers (landscape, context, adr) take no parent.
PARENT_KIND = {"container": "software_system", "component": "container", "code": "component"}
LAYERS = ("landscape", "context", "container", "component", "code", "adr")
# An error page lists at most this many views to choose from.
MAX_CHOICES = 200

# The server: connections the kernel keeps waiting while every handler is
# busy (wsgiref's default of 5 drops clients under modest load), handler
# threads at most, and seconds a connection may stay silent before it is closed.
LISTEN_BACKLOG = 256
MAX_CONNECTIONS = 64
IDLE_TIMEOUT = 10.0
# Answers are written in pieces of this size: the idle timeout then bounds each
# piece, so a slow client still gets a large Mermaid file while one that stops
# reading loses the connection.
WRITE_PIECE = 64 * 1024

STATUS_TEXT = {
    200: "OK",
    204: "No Content",
    400: "Bad Request",
    404: "Not Found",
    405: "Method Not Allowed",
    500: "Internal Server Error",
    501: "Not Implemented",
    503: "Service Unavailable",
}

STATIC_TYPES = {
    ".mjs": "text/javascript; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".map": "application/json; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json; charset=utf-8",
    ".wasm": "application/wasm",
}


class HttpError(Exception):
    """A request that ends in an error page with this status and message.

    choices: links (address, text) the page offers instead, under choices_title.
    """

    def __init__(
        self, status: int, message: str, choices: list[tuple[str, str]] | None = None, choices_title: str = ""
    ) -> None:
        super().__init__(message)
        self.status = status
        self.message = message
        self.choices = choices or []
        self.choices_title = choices_title


class Response:
    """Status, headers and body of one answer."""

    def __init__(
        self, status: int, body: bytes, content_type: str | None, headers: list[tuple[str, str]] | None = None
    ) -> None:
        self.status = status
        self.body = body
        self.headers = [("Content-Type", content_type)] if content_type else []
        self.headers += headers or []


def check_public_base(base: str) -> str:
    """Returns the base without trailing slashes, or raises ValueError.

    Stricter than the module's own check on purpose: the module writes the
    base into attributes unescaped, so only plain URL characters are let in.
    """
    trimmed = base.strip().rstrip("/")
    if not PUBLIC_BASE_PATTERN.fullmatch(trimmed):
        raise ValueError(
            "public base must be an https:// address with a plain host and path "
            "(letters, digits and - . _ ~ % / only)"
        )
    return trimmed


def find_mermaid_dist(directory: str | os.PathLike[str]) -> Path:
    """The folder that holds Mermaid's ES module build.

    Accepts the dist folder itself or the package folder above it
    (node_modules/mermaid), so either can be passed on the command line.
    """
    root = Path(directory).resolve()
    for candidate in (root, root / "dist"):
        if (candidate / MERMAID_ENTRY).is_file():
            return candidate
    raise ValueError(f"no {MERMAID_ENTRY} in {directory} or its dist folder")


def project_mermaid_dist() -> Path | None:
    """The dist folder of the project's own Mermaid copy, when it is installed."""
    try:
        return find_mermaid_dist(PROJECT_MERMAID)
    except ValueError:
        return None


def mermaid_version(dist: Path) -> str:
    """The version in the package manifest beside a dist folder, or "" when there is none."""
    try:
        return str(json.loads((dist.parent / "package.json").read_text(encoding="utf-8"))["version"])
    except (OSError, ValueError, KeyError, TypeError):
        return ""


def choices_list(title: str, choices: list[tuple[str, str]]) -> str:
    """The list of views an error page offers; the addresses are already URL-encoded."""
    if not choices:
        return ""
    items = "".join(f'<li><a href="{html.escape(href)}">{html.escape(text)}</a></li>' for href, text in choices)
    return f'<h2>{html.escape(title)}</h2><ul class="choices">{items}</ul>'


def error_page(
    status: int, message: str, base: str = "", choices: list[tuple[str, str]] | None = None, choices_title: str = ""
) -> bytes:
    """A small self-contained HTML page for an error status, linking back to the pages under base."""
    title = f"{status} {STATUS_TEXT.get(status, 'Error')}"
    root = html.escape(base)
    text = (
        "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"/>"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
        f"<title>{html.escape(title)}</title>"
        "<style>body{font-family:system-ui,sans-serif;margin:0;background:#f1f5f9;color:#0f172a}"
        "main{max-width:40rem;margin:3rem auto;padding:1.5rem 1.75rem;background:#fff;"
        "border:1px solid #e2e8f0;border-radius:16px}h1{font-size:1.2rem;margin:0 0 .75rem}"
        "p{color:#334155}nav a{margin-right:1rem;color:#4f46e5;font-weight:600;text-decoration:none}"
        "h2{font-size:1rem;margin:1rem 0 .5rem}ul.choices{padding-left:1.25rem;margin:0 0 1rem}"
        "ul.choices a{color:#4f46e5}</style>"
        "</head>\n<body><main>"
        f"<h1>{html.escape(title)}</h1><p class=\"message\">{html.escape(message)}</p>"
        f"{choices_list(choices_title, choices or [])}"
        f"<nav><a href=\"{root}/?layer=context\">Diagrams</a><a href=\"{root}/flows\">Flows</a>"
        f"<a href=\"{root}/adrs\">ADRs</a></nav></main></body>\n</html>\n"
    )
    return text.encode("utf-8")


def in_pieces(body: bytes) -> list[bytes]:
    """The body as the WSGI server should write it, WRITE_PIECE bytes at a time."""
    return [body[i:i + WRITE_PIECE] for i in range(0, len(body), WRITE_PIECE)] or [b""]


def decode_path(environ: Environ) -> str:
    """PATH_INFO as text: WSGI hands it over as Latin-1 of the raw bytes."""
    raw = environ.get("PATH_INFO") or "/"
    try:
        return raw.encode("latin-1").decode("utf-8")
    except UnicodeError:
        raise HttpError(400, "the address is not valid UTF-8") from None


def parse_query(environ: Environ) -> dict[str, str]:
    """The query string as a map; a repeated key or undecodable text is a bad request."""
    query = environ.get("QUERY_STRING") or ""
    if len(query) > MAX_QUERY_BYTES:
        raise HttpError(400, "the query is too long")
    try:
        pairs = urllib.parse.parse_qsl(
            query, keep_blank_values=True, strict_parsing=False, encoding="utf-8", errors="strict"
        )
    except (UnicodeError, ValueError):
        raise HttpError(400, "the query is not valid UTF-8") from None
    values: dict[str, str] = {}
    for key, value in pairs:
        if key in values:
            raise HttpError(400, f"the query key {key} is given more than once")
        if "\x00" in value:
            raise HttpError(400, f"the query key {key} has a NUL character")
        values[key] = value
    return values


def is_all_layers(mode: str) -> bool:
    """Whether the module draws this mode text as the all-layers view."""
    return mode.strip().lower() in ALL_LAYERS_MODES


def record_id(text: str) -> str:
    """The id of a decision or flow address; control characters are no part of any id.

    Passed on, such an id comes back in a "not found" text whose NUL or other
    control character no reader sees, so the page would name a record that
    may well exist.
    """
    if any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F for c in text):
        raise HttpError(400, "invalid id")
    return text


def module_error(error: ValueError) -> HttpError:
    """Maps the module's ValueError texts to statuses: an unknown id is 404, the rest 400."""
    text = str(error)
    if text.startswith("not found: "):
        return HttpError(404, text)
    return HttpError(400, text)


class KnownElements:
    """Kind and name of the model's elements by id, kept between requests.

    Reading the whole model costs far more than drawing one view (on a model
    of 2,000 elements about ten times more), so the view query checks look ids
    up in this copy. The copy can only lag behind the model: an id it holds
    with a fitting kind is taken as it is, and anything else is looked up again
    in a fresh read before it becomes an error page. A new binding of the docs
    (a new generation) drops the copy.
    """

    def __init__(self) -> None:
        self.by_id: dict[str, tuple[str, str]] = {}
        self.generation: int | None = None

    def find(self, element_id: str, fits: Callable[[str], bool], generation: int) -> tuple[str, str] | None:
        """Kind and name of the element, or None; reads the model again unless the copy has a fitting one."""
        if generation == self.generation:
            known = self.by_id.get(element_id)
            if known is not None and fits(known[0]):
                return known
        self.by_id = {e["id"]: (e["kind"], e["name"]) for e in json.loads(_native.get_model())["elements"]}
        self.generation = generation
        return self.by_id.get(element_id)


class WebApp:
    """The WSGI application. The module must be initialised before it serves.

    public_base: an https address for absolute links, or None for relative ones.
    mermaid_dir: a folder with Mermaid's dist files to serve under /static/mermaid/;
    the process's BORVANE_C4_MERMAID_URL is pointed at it, since the module reads
    that variable whenever it builds a page.
    docs_dir: a docs directory to bind now and to bind again whenever other
    processes change its files, so the pages show what is on disk; without it
    the pages show whatever the module holds.
    """

    def __init__(
        self,
        public_base: str | None = None,
        mermaid_dir: str | os.PathLike[str] | None = None,
        docs_dir: str | os.PathLike[str] | None = None,
    ) -> None:
        self.public_base = check_public_base(public_base) if public_base is not None else None
        # Placeholder for the pages that need an https base; stripped again
        # after rendering so their links become relative.
        self.placeholder = f"https://{secrets.token_hex(12)}.borvane-c4.invalid"
        self.mermaid_dist: Path | None = None
        if mermaid_dir is not None:
            self.mermaid_dist = find_mermaid_dist(mermaid_dir)
            os.environ[MERMAID_URL_VARIABLE] = self.mermaid_url()
        self.docs = LiveDocs(docs_dir) if docs_dir is not None else None
        self.known = KnownElements()
        self.pages = PageCache()

    def mermaid_url(self) -> str:
        """Address of the local Mermaid module as the pages must import it."""
        prefix = urllib.parse.urlsplit(self.public_base).path.rstrip("/") if self.public_base else ""
        return prefix + MERMAID_PREFIX + MERMAID_ENTRY

    # -- WSGI ---------------------------------------------------------------

    def __call__(self, environ: Environ, start_response: StartResponse) -> Iterable[bytes]:
        method = environ.get("REQUEST_METHOD", "GET")
        try:
            if method not in ("GET", "HEAD"):
                raise HttpError(405, f"method {method} is not allowed; use GET or HEAD")
            response = self.route(decode_path(environ), environ)
        except HttpError as error:
            response = self.error_response(error.status, error.message, error.choices, error.choices_title)
        except RuntimeError as error:
            # The module raises it before init; the server sets that up first.
            self.log_fault(environ)
            response = self.error_response(503, f"the workspace is not ready: {error}")
        except (Exception, _native.PanicException):  # noqa: BLE001 - every fault becomes a page, never a trace
            self.log_fault(environ)
            response = self.error_response(500, "the page could not be built")
        headers = [*response.headers, ("Content-Length", str(len(response.body)))]
        if response.status == 405:
            headers.append(("Allow", "GET, HEAD"))
        start_response(f"{response.status} {STATUS_TEXT.get(response.status, 'Error')}", headers)
        return [b""] if method == "HEAD" else in_pieces(response.body)

    def route(self, path: str, environ: Environ) -> Response:
        """Chooses the page for a path."""
        if path.startswith(MERMAID_PREFIX):
            return self.mermaid_file(path[len(MERMAID_PREFIX):])
        if path.startswith("/wasm/"):
            return self.viewer_file(path[len("/wasm/"):])
        if path == "/favicon.ico":
            return Response(204, b"", None)
        self.refresh_docs()
        if path == "/":
            return self.page(self.view_page(parse_query(environ)))
        if path == "/flows":
            return self.page(self.linked_page(_native.render_flows_html))
        if path.startswith("/flows/"):
            return self.page(self.linked_page(_native.render_flow_html, record_id(path[len("/flows/"):])))
        if path == "/adrs":
            return self.page(self.linked_page(_native.render_adrs_html))
        if path.startswith("/adrs/"):
            return self.page(self.linked_page(_native.render_adr_html, record_id(path[len("/adrs/"):])))
        raise HttpError(404, f"no page at {path}")

    def refresh_docs(self) -> None:
        """Binds the docs again when other processes changed them; a docs
        directory that no longer loads is an error, not a stale page."""
        if self.docs is None:
            return
        self.docs.refresh()
        if self.docs.problem is not None:
            raise HttpError(503, f"the docs directory could not be loaded: {self.docs.problem}")

    # -- pages --------------------------------------------------------------

    def view_page(self, query: dict[str, str]) -> str:
        """The view page; the all-layers view is focused by `focus` (or `parent`).
        A bare "/" opens on the all-layers view, drawn by the WASM viewer when
        it is built (the Mermaid renderer is one click away on the page)."""
        if not query:
            query = {"mode": ALL_LAYERS_MODES[0], "renderer": opening_renderer()}
        layer = query.get("layer") or DEFAULT_LAYER
        mode = query.get("mode") or LAYER_MODE
        renderer = query.get("renderer") or DEFAULT_RENDERER
        parent = query.get("parent") or None
        if is_all_layers(mode):
            parent = query.get("focus") or parent
            self.check_focus(parent)
        else:
            self.check_parent(layer, parent, renderer)
        try:
            return self.built(("view", layer, parent, mode, renderer),
                              lambda: _native.render_view_html(layer, parent, self.public_base or "", mode, renderer))
        except ValueError as error:
            raise module_error(error) from None
        except NotImplementedError:
            raise HttpError(501, f"this view ({self.describe_view(layer, mode)}) cannot be drawn yet") from None

    def built(self, key: tuple[str | None, ...], build: Callable[[], str]) -> str:
        """A page of the bound docs, built once per binding of them; without
        a docs directory of its own the app cannot tell when the workspace
        changes, so it builds every page afresh."""
        if self.docs is None:
            return build()
        return self.pages.get(self.docs.generation, key, build)

    # -- the view query ------------------------------------------------------

    def find_element(self, element_id: str, fits: Callable[[str], bool]) -> tuple[str, str] | None:
        """Kind and name of an element, or None when the model has no such id."""
        return self.known.find(element_id, fits, self.docs.generation if self.docs else 0)

    def view_link(self, query: str, renderer: str) -> str:
        """Address of a view page; the renderer of the request is kept when it named one."""
        suffix = "&renderer=" + urllib.parse.quote(renderer, safe="") if renderer != DEFAULT_RENDERER else ""
        return f"{self.public_base or ''}/?{query}{suffix}"

    def check_parent(self, layer: str, parent: str | None, renderer: str) -> None:
        """A layer view's parent must be an element of the kind that layer looks into.

        The module draws any parent text, a made-up one too, so an unknown or
        unfitting parent is answered here, with the views that do exist.
        Layer texts the module does not know are left to its own error.
        """
        if parent is None or layer not in LAYERS:
            return
        wanted = PARENT_KIND.get(layer)
        if wanted is None:
            raise HttpError(400, f"the {layer} layer takes no parent",
                            [(self.view_link(f"layer={layer}", renderer), f"the {layer} layer")], "View instead")
        found = self.find_element(parent, lambda kind: kind == wanted)
        if found is not None and found[0] == wanted:
            return
        # From here on the known elements are a fresh read of the model.
        fitting = [(i, name) for i, (kind, name) in self.known.by_id.items() if kind == wanted]
        choices = [(self.view_link(f"layer={layer}&parent={urllib.parse.quote(i, safe='')}", renderer), f"{name} ({i})")
                   for i, name in fitting[:MAX_CHOICES]]
        title = f"{layer.capitalize()} views" if choices else f"There is no {wanted.replace('_', ' ')} to look into yet"
        if found is None:
            raise HttpError(404, f"not found: element {parent}", choices, title)
        raise HttpError(400, f"the {layer} layer looks into a {wanted.replace('_', ' ')}; "
                        f"{parent} is a {found[0].replace('_', ' ')}", choices, title)

    def check_focus(self, focus: str | None) -> None:
        """The all-layers view may focus on any element, but on one that exists."""
        if focus is not None and self.find_element(focus, lambda _kind: True) is None:
            raise HttpError(404, f"not found: element {focus}",
                            [(f"{self.public_base or ''}/?mode={ALL_LAYERS_MODES[0]}", "all layers, no focus")], "View instead")

    def linked_page(self, render: Callable[..., str], *ids: str) -> str:
        """A decision or flow page, with relative links unless a public base is set."""
        base = self.public_base or self.placeholder
        try:
            page = self.built((render.__name__, *ids), lambda: render(*ids, base))
        except ValueError as error:
            raise module_error(error) from None
        except NotImplementedError:
            raise HttpError(501, "this page cannot be built yet") from None
        return page if self.public_base else page.replace(self.placeholder, "")

    @staticmethod
    def describe_view(layer: str, mode: str) -> str:
        """A short name of the requested view for error texts."""
        return "all layers" if is_all_layers(mode) else f"layer {layer}"

    @staticmethod
    def page(text: str) -> Response:
        """A rendered page; never cached, since the model changes under it."""
        return Response(
            200,
            text.encode("utf-8"),
            "text/html; charset=utf-8",
            [("Cache-Control", "no-store"), ("X-Content-Type-Options", "nosniff"), ("Referrer-Policy", "no-referrer")],
        )

    def error_response(
        self, status: int, message: str, choices: list[tuple[str, str]] | None = None, choices_title: str = ""
    ) -> Response:
        return Response(
            status,
            error_page(status, message, self.public_base or "", choices, choices_title),
            "text/html; charset=utf-8",
            [("Cache-Control", "no-store"), ("X-Content-Type-Options", "nosniff")],
        )

    # -- static files -------------------------------------------------------

    def mermaid_file(self, relative: str) -> Response:
        """A file of the local Mermaid copy; nothing outside its folder is reachable."""
        if self.mermaid_dist is None:
            raise HttpError(404, "no local Mermaid copy is configured")
        parts = relative.split("/")
        if not relative or any(p in ("", ".", "..") or "\\" in p or "\x00" in p for p in parts):
            raise HttpError(404, f"no file {relative}")
        target = (self.mermaid_dist / Path(*parts)).resolve()
        if not target.is_relative_to(self.mermaid_dist) or not target.is_file():
            raise HttpError(404, f"no file {relative}")
        content_type = STATIC_TYPES.get(target.suffix) or mimetypes.guess_type(target.name)[0] or "application/octet-stream"
        return Response(
            200,
            target.read_bytes(),
            content_type,
            [("Cache-Control", "public, max-age=3600"), ("X-Content-Type-Options", "nosniff")],
        )

    @staticmethod
    def viewer_file(name: str) -> Response:
        """A file of the WASM viewer; revalidated on each load, so a rebuilt viewer is picked up."""
        found = viewer_files.viewer_file(name)
        if found is None:
            raise HttpError(404, f"no viewer file {name} (make build builds the WASM viewer)")
        body, content_type = found
        return Response(200, body, content_type, [("Cache-Control", "no-cache"), ("X-Content-Type-Options", "nosniff")])

    @staticmethod
    def log_fault(environ: Environ) -> None:
        """Writes the trace to the server's error stream, not to the client."""
        stream = environ.get("wsgi.errors") or sys.stderr
        stream.write(traceback.format_exc())
        stream.flush()


# -- server -------------------------------------------------------------------


class ThreadingWSGIServer(socketserver.ThreadingMixIn, WSGIServer):
    """wsgiref's server with a thread per connection, at most MAX_CONNECTIONS at once.

    When every thread is busy the accept loop waits for one to finish, and new
    clients wait in the kernel's listen queue instead of each getting a thread
    of its own: a flood of connections that send nothing cannot pile up
    threads without bound. Threads never hold up exit.
    """

    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = LISTEN_BACKLOG

    def __init__(self, *args: Any, **kwargs: Any) -> None:
        super().__init__(*args, **kwargs)
        self.slots = threading.BoundedSemaphore(MAX_CONNECTIONS)

    def process_request(self, request: Any, client_address: Any) -> None:
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except RuntimeError:
            # The thread could not be started, so it cannot give the slot back.
            # (Ctrl-C or SIGTERM may interrupt a start that did succeed: that
            # thread gives its slot back itself, and serving ends anyway.)
            self.slots.release()
            raise

    def process_request_thread(self, request: Any, client_address: Any) -> None:
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


class QuietHandler(WSGIRequestHandler):
    """Logs requests unless the server was asked to be quiet; closes silent connections.

    `timeout` (seconds) applies to every read and write of the connection, so
    a client that opens a connection and sends nothing, or only part of its
    request, loses it after that long instead of holding a thread forever.
    """

    quiet = False
    timeout = IDLE_TIMEOUT

    def handle(self) -> None:
        try:
            super().handle()
        except TimeoutError:
            self.close_connection = True  # nothing sensible to answer to a request that never arrived

    def log_message(self, format: str, *args: Any) -> None:  # noqa: A002 - wsgiref's name
        if not self.quiet:
            super().log_message(format, *args)


def make_web_server(
    app: WebApp, host: str = "127.0.0.1", port: int = 8000, quiet: bool = False, idle_timeout: float = IDLE_TIMEOUT
) -> WSGIServer:
    """A bound server for the application; port 0 picks a free one."""
    handler = type("Handler", (QuietHandler,), {"quiet": quiet, "timeout": idle_timeout})
    return make_server(host, port, app, server_class=ThreadingWSGIServer, handler_class=handler)


def server_address(server: WSGIServer) -> str:
    """The http address a browser on this machine opens."""
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in str(host) else str(host)
    return f"http://{shown}:{port}/"


def stop_on_terminate(_signum: int, _frame: Any) -> None:
    """SIGTERM ends serving like Ctrl-C, so the caller's clean-up still runs."""
    raise KeyboardInterrupt


def keep_freed_memory() -> None:
    """Asks glibc's allocator to keep freed memory for reuse instead of giving it back at once.

    Every connection runs on a new thread, and building a page allocates and
    frees a good deal. With glibc's sliding thresholds the heaps of those
    threads were handed back to the system and faulted in again on nearly
    every request, which doubled the CPU time of a view page in the serve
    benchmark. Fixed thresholds stop that. Without glibc nothing changes.
    """
    try:
        mallopt = ctypes.CDLL(None).mallopt
    except (OSError, AttributeError):
        return
    m_trim_threshold, m_mmap_threshold = -1, -3  # glibc's malloc.h
    mallopt(m_trim_threshold, 64 << 20)
    mallopt(m_mmap_threshold, 4 << 20)


def choose_mermaid(mermaid_dir: str | os.PathLike[str] | None) -> Path | None:
    """The Mermaid folder a server should host: the one given, else the
    project's own copy, unless BORVANE_C4_MERMAID_URL already names an address."""
    if mermaid_dir is not None:
        return Path(mermaid_dir)
    if os.environ.get(MERMAID_URL_VARIABLE):
        return None
    return project_mermaid_dist()


def print_mermaid_source(app: WebApp) -> None:
    """Says where the pages get Mermaid from; warns when that needs the internet."""
    if app.mermaid_dist is not None:
        version = mermaid_version(app.mermaid_dist)
        print(f"Mermaid {version or '(version unknown)'}: local copy from {app.mermaid_dist}, "
              f"served at {app.mermaid_url()}", flush=True)
    elif os.environ.get(MERMAID_URL_VARIABLE):
        print(f"Mermaid: {os.environ[MERMAID_URL_VARIABLE]} (from {MERMAID_URL_VARIABLE})", flush=True)
    else:
        print(f"warning: no local Mermaid copy, so the pages load Mermaid from {MERMAID_CDN_URL} and draw "
              "no diagrams without internet; `make deps` installs a copy, or pass --mermaid-dir",
              file=sys.stderr, flush=True)


def serve(
    app: WebApp, host: str = "127.0.0.1", port: int = 8000, quiet: bool = False, idle_timeout: float = IDLE_TIMEOUT
) -> None:
    """Serves until interrupted (Ctrl-C or SIGTERM), printing where Mermaid
    comes from and the address first.

    Binding errors (a port in use) come out as OSError before anything is printed.
    """
    with make_web_server(app, host, port, quiet, idle_timeout) as server:
        if threading.current_thread() is threading.main_thread():
            signal.signal(signal.SIGTERM, stop_on_terminate)
        keep_freed_memory()
        print_mermaid_source(app)
        print(f"serving on {server_address(server)}", flush=True)
        try:
            server.serve_forever(poll_interval=0.25)
        except KeyboardInterrupt:
            pass
