"""``python -m borvane_c4 validate DOCS_DIR``: a check for CI pipelines.

Loads the docs directory the way ``bind_docs`` does and prints the problems
that ``validate_workspace`` finds, grouped by severity. Exit status: 0 when
there is no error (warnings and info are allowed), 1 when there is at least
one, 2 when the directory cannot be loaded at all (a broken file, a missing
directory).

The docs directory is never changed: binding creates missing sub-directories
and converts legacy JSON records, so the command binds a copy of it in a
temporary directory, with a temporary data directory.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import sys
import tempfile
from pathlib import Path

from borvane_c4 import _native

SEVERITIES = ("error", "warning", "info")
EXIT_OK, EXIT_ERRORS, EXIT_UNLOADABLE = 0, 1, 2


def add_parser(commands: argparse._SubParsersAction) -> None:
    cmd = commands.add_parser("validate", help="check a docs directory; exit 1 when it has errors")
    cmd.add_argument("docs_dir", metavar="DOCS_DIR", help="the docs directory (model.toml, adr/, flows/)")
    cmd.add_argument("--format", choices=("text", "json"), default="text", help="output format (default text)")


def load_problems(docs: Path) -> dict:
    """The answer of validate_workspace for a copy of `docs`."""
    if not docs.is_dir():
        raise ValueError(f"{docs}: not a directory")
    # init would bind this variable's directory instead of ours.
    os.environ.pop("BORVANE_C4_DOCS", None)
    with tempfile.TemporaryDirectory(prefix="borvane-c4-validate-") as scratch:
        copy = Path(scratch) / "repo" / "docs"
        shutil.copytree(docs, copy, symlinks=True)
        _native.init(str(Path(scratch) / "data"))
        _native.bind_docs(str(copy))
        return json.loads(_native.validate_workspace())


def grouped(problems: list[dict]) -> dict[str, list[dict]]:
    groups: dict[str, list[dict]] = {severity: [] for severity in SEVERITIES}
    for problem in problems:
        groups.setdefault(problem["severity"], []).append(problem)
    return groups


def problem_line(problem: dict) -> str:
    where = f" [{problem['layer']}]"
    if problem.get("element_id"):
        where += f" {problem['element_id']}"
    if problem.get("adr_id"):
        where += f" (adr {problem['adr_id']})"
    return f"  {problem['code']}{where}: {problem['message']}"


def as_text(docs: Path, groups: dict[str, list[dict]]) -> str:
    lines = [f"validated {docs}"]
    for severity, problems in groups.items():
        if problems:
            lines.append(f"{severity} ({len(problems)}):")
            lines.extend(problem_line(p) for p in problems)
    counts = ", ".join(f"{len(groups[s])} {s}" for s in SEVERITIES)
    lines.append(f"{'FAILED' if groups['error'] else 'OK'}: {counts}")
    return "\n".join(lines)


def run_validate(args: argparse.Namespace) -> int:
    docs = Path(args.docs_dir).resolve()
    try:
        answer = load_problems(docs)
    except (ValueError, OSError) as error:
        print(f"borvane_c4 validate: {error}", file=sys.stderr)
        return EXIT_UNLOADABLE
    groups = grouped(answer["problems"])
    if args.format == "json":
        print(json.dumps({"docs": str(docs), "ok": not groups["error"], "problems": groups}, sort_keys=True))
    else:
        print(as_text(docs, groups))
    return EXIT_ERRORS if groups["error"] else EXIT_OK
