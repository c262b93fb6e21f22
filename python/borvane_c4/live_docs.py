"""Keeps the module bound to a docs directory that other processes write to.

The module reads its docs directory only when it is bound. A server that runs
for hours must still show the decisions and flows that an agent records in
the meantime, so before answering a page the server asks `LiveDocs.refresh`
to look at the directory: at most once per interval it compares the names,
inodes, sizes and modification times of the docs files with what it saw at
the last binding, and binds again when anything differs.

A record write replaces its file through a rename, so the file's inode
changes even when its size and time happen to stay the same.
"""

from __future__ import annotations

import os
import sys
import threading
import time
from pathlib import Path

from borvane_c4 import _native

# Folders of the docs directory that hold record files.
RECORD_FOLDERS = ("adr", "flows")

Fingerprint = tuple[tuple[str, int, int, int], ...]


def docs_fingerprint(docs: Path) -> Fingerprint:
    """What the files of the docs directory look like: one mark per entry of
    the directory itself and of its record folders (missing folders add none)."""
    marks = []
    for folder in (docs, *(docs / name for name in RECORD_FOLDERS)):
        try:
            with os.scandir(folder) as entries:
                for entry in entries:
                    info = entry.stat(follow_symlinks=False)
                    marks.append((entry.path, info.st_ino, info.st_size, info.st_mtime_ns))
        except (FileNotFoundError, NotADirectoryError):
            continue
    return tuple(sorted(marks))


class LiveDocs:
    """Binds the docs directory now, and again whenever its files change.

    The first binding happens in the constructor; its failure (ValueError)
    is the caller's to report. Later failures are kept in `problem`, so the
    server can answer with it instead of pages from a half-loaded workspace,
    and the binding is tried again at the next look.
    """

    def __init__(self, docs_dir: str | os.PathLike[str], interval: float = 1.0) -> None:
        self.docs = Path(docs_dir).resolve()
        self.interval = interval
        self.problem: str | None = None
        self.lock = threading.Lock()
        self.seen: Fingerprint | None = None
        # Counts the bindings, so that what callers derived from the workspace can tell it is outdated.
        self.generation = 0
        self.looked_at = time.monotonic()
        self.bind()

    def refresh(self) -> None:
        """Binds again if the files changed; looks at most once per interval.

        Requests that arrive while a binding runs wait for it, so no page is
        built from the workspace while it is being reloaded.
        """
        with self.lock:
            now = time.monotonic()
            if now - self.looked_at < self.interval:
                return
            self.looked_at = now
            if self.problem is None and docs_fingerprint(self.docs) == self.seen:
                return
            try:
                self.bind()
            except ValueError as error:
                self.report(str(error))

    def bind(self) -> None:
        """Binds the module to the directory and remembers what its files looked like."""
        # Binding would create a missing directory; one that vanished is a fault to show instead.
        if not self.docs.is_dir():
            raise ValueError(f"the docs directory {self.docs} is gone")
        # Taken before binding, so a write that lands during the binding is seen at the next look.
        seen = docs_fingerprint(self.docs)
        _native.bind_docs(str(self.docs))
        self.seen = seen
        self.generation += 1
        if self.problem is not None:
            print(f"borvane_c4: the docs directory loads again: {self.docs}", file=sys.stderr, flush=True)
        self.problem = None

    def report(self, problem: str) -> None:
        """Keeps the failure for the pages; the log gets it once, not every second."""
        if problem != self.problem:
            print(f"borvane_c4: the docs directory could not be loaded: {problem}", file=sys.stderr, flush=True)
        self.problem = problem
        self.seen = None
