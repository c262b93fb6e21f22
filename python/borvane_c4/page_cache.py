"""Pages built from one revision of the workspace, each built once.

A page is a pure function of the bound workspace and the request: the layout
is deterministic, so a view asked for again within the same revision (the
same binding of the docs directory) is the text built the first time, and
on a large workspace building it is by far the most expensive part of a
request. A new revision drops every page. Requests for a page that another
thread is building wait for that build instead of starting their own, so a
burst of requests for one page builds it once.
"""

from __future__ import annotations

import threading
from collections import OrderedDict
from collections.abc import Callable, Hashable

# Pages kept per revision, by their size: a few large all-layers pages or
# many small ones; the least recently used go first.
DEFAULT_BUDGET = 64 * 1024 * 1024


class _Build:
    """One build in progress: those who wait for it, and what it gave."""

    def __init__(self) -> None:
        self.done = threading.Event()
        self.text: str | None = None


class PageCache:
    def __init__(self, budget: int = DEFAULT_BUDGET) -> None:
        self.budget = budget
        self.lock = threading.Lock()
        self.revision: Hashable | None = None
        self.pages: OrderedDict[Hashable, str] = OrderedDict()
        self.size = 0
        self.building: dict[Hashable, _Build] = {}

    def get(self, revision: Hashable, key: Hashable, build: Callable[[], str]) -> str:
        """The page for `key` in `revision`, built by `build` unless it was built before.

        An exception of `build` reaches the caller and is not kept: the next
        request for the page tries again (waiting callers build it themselves).
        """
        while True:
            with self.lock:
                if revision != self.revision:
                    self._start(revision)
                text = self.pages.get(key)
                if text is not None:
                    self.pages.move_to_end(key)
                    return text
                pending = self.building.get(key)
                if pending is None:
                    pending = self.building[key] = _Build()
                    mine = True
                else:
                    mine = False
            if not mine:
                pending.done.wait()
                if pending.text is not None:
                    return pending.text
                continue  # the build failed: try it here
            try:
                text = build()
                pending.text = text
                with self.lock:
                    if revision == self.revision:
                        self._keep(key, text)
                return text
            finally:
                with self.lock:
                    if self.building.get(key) is pending:
                        del self.building[key]
                pending.done.set()

    def _start(self, revision: Hashable) -> None:
        """A new revision: no page of the old one is served again."""
        self.revision = revision
        self.pages.clear()
        self.size = 0
        self.building.clear()

    def _keep(self, key: Hashable, text: str) -> None:
        if len(text) > self.budget:
            return
        self.pages[key] = text
        self.size += len(text)
        while self.size > self.budget:
            _old, dropped = self.pages.popitem(last=False)
            self.size -= len(dropped)
