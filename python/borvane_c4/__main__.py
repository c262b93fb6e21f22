"""Command line: ``python -m borvane_c4 serve`` serves the pages of a docs directory;
``python -m borvane_c4 validate DOCS_DIR [--format text|json]`` checks one (see validate.py).

    python -m borvane_c4 serve [--docs DIR] [--host 127.0.0.1] [--port 8000]
                               [--public-base URL] [--mermaid-dir DIR] [--data-dir DIR]
                               [--idle-timeout SECONDS] [--quiet]

Without --docs the module binds BORVANE_C4_DOCS when that is set, and serves
an empty workspace otherwise. The docs directory must exist; it is bound
again whenever its files change. The module's data directory is --data-dir,
or a fresh temporary one that is removed on exit. Without --mermaid-dir the
project's own Mermaid copy is served when it is installed.
"""

from __future__ import annotations

import argparse
import os
import sys
import tempfile
from collections.abc import Sequence
from pathlib import Path

from borvane_c4 import _native
from borvane_c4 import validate
from borvane_c4.web import IDLE_TIMEOUT, WebApp, check_public_base, choose_mermaid, find_mermaid_dist, serve


def parse_args(argv: Sequence[str] | None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="python -m borvane_c4", description="borvane-c4 tools")
    commands = parser.add_subparsers(dest="command", required=True)
    cmd = commands.add_parser("serve", help="serve the view, flow and decision pages over http")
    cmd.add_argument("--docs", help="docs directory to bind (its parent is the git repository)")
    cmd.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    cmd.add_argument("--port", type=int, default=8000, help="port to listen on, 0 for any free one (default 8000)")
    cmd.add_argument("--public-base", help="https address for absolute links (default: relative links)")
    cmd.add_argument("--mermaid-dir", help="Mermaid's dist folder (or node_modules/mermaid) to serve "
                     "(default: the project's copy that `make deps` installs)")
    cmd.add_argument("--data-dir", help="the module's data directory (default: a temporary one)")
    cmd.add_argument("--idle-timeout", type=float, default=IDLE_TIMEOUT,
                     help=f"seconds a connection may stay silent before it is closed (default {IDLE_TIMEOUT:g})")
    cmd.add_argument("--quiet", action="store_true", help="do not log requests")
    validate.add_parser(commands)
    return parser.parse_args(argv)


def docs_dir(args: argparse.Namespace) -> str | None:
    """The docs directory to serve: --docs, else BORVANE_C4_DOCS when set."""
    return args.docs or os.environ.get("BORVANE_C4_DOCS") or None


def check_options(args: argparse.Namespace) -> str | None:
    """An error text for options that cannot work, found before anything starts."""
    if not 0 <= args.port <= 65535:
        return f"--port {args.port} is out of range"
    if not args.idle_timeout > 0:
        return f"--idle-timeout {args.idle_timeout:g} must be more than 0 seconds"
    docs = docs_dir(args)
    # Binding creates a missing directory: a mistyped path would serve an empty workspace.
    if docs is not None and not Path(docs).is_dir():
        what = "does not exist" if not Path(docs).exists() else "is not a directory"
        return f"the docs directory {docs} {what}"
    try:
        if args.public_base is not None:
            check_public_base(args.public_base)
        if args.mermaid_dir is not None:
            find_mermaid_dist(args.mermaid_dir)
    except ValueError as error:
        return str(error)
    return None


def run_serve(args: argparse.Namespace) -> int:
    """Initialises the module, binds the docs and serves until interrupted."""
    problem = check_options(args)
    if problem:
        print(f"borvane_c4 serve: {problem}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="borvane-c4-serve-") as scratch:
        data_dir = Path(args.data_dir) if args.data_dir else Path(scratch) / "data"
        try:
            _native.init(str(data_dir))
            docs = docs_dir(args)
            app = WebApp(public_base=args.public_base, mermaid_dir=choose_mermaid(args.mermaid_dir), docs_dir=docs)
            serve(app, args.host, args.port, quiet=args.quiet, idle_timeout=args.idle_timeout)
        except (ValueError, OSError) as error:
            print(f"borvane_c4 serve: {error}", file=sys.stderr)
            return 1
    return 0


def main(argv: Sequence[str] | None = None) -> int:
    args = parse_args(argv)
    if args.command == "serve":
        return run_serve(args)
    if args.command == "validate":
        return validate.run_validate(args)
    return 2


if __name__ == "__main__":
    sys.exit(main())
