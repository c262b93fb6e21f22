"""Pages built once per revision of the workspace: the cache on its own and in the web front end."""

import threading

import pytest

from borvane_c4 import web
from borvane_c4.page_cache import PageCache
from borvane_c4.web import WebApp
from test_web import call, workspace  # noqa: F401 - the fixture of the web tests


class Builds:
    """A page builder that counts its calls."""

    def __init__(self, text="page", fail=False):
        self.count = 0
        self.text = text
        self.fail = fail
        self.lock = threading.Lock()

    def __call__(self):
        with self.lock:
            self.count += 1
        if self.fail:
            raise ValueError("broken")
        return self.text


def test_a_page_is_built_once_per_revision():
    cache, build = PageCache(), Builds()
    assert [cache.get(1, "a", build) for _ in range(3)] == ["page"] * 3
    assert build.count == 1
    cache.get(2, "a", build)  # a new revision
    assert build.count == 2
    cache.get(2, "b", build)  # another page
    assert build.count == 3


def test_a_failed_build_is_not_kept():
    cache, broken = PageCache(), Builds(fail=True)
    for _ in range(2):
        with pytest.raises(ValueError):
            cache.get(1, "a", broken)
    assert broken.count == 2
    assert cache.get(1, "a", Builds("fixed")) == "fixed"


def test_the_least_recently_used_pages_go_when_the_budget_is_spent():
    cache = PageCache(budget=10)
    for key in "abc":
        cache.get(1, key, Builds("xxxx"))  # 4 characters each: only two fit
    assert list(cache.pages) == ["b", "c"]
    again = Builds("yyyy")
    cache.get(1, "a", again)
    assert again.count == 1


def test_requests_for_a_page_in_the_making_wait_for_it():
    cache = PageCache()
    started, release = threading.Event(), threading.Event()
    count = []

    def slow():
        count.append(1)
        started.set()
        release.wait(5)
        return "page"

    results = []
    first = threading.Thread(target=lambda: results.append(cache.get(1, "a", slow)))
    first.start()
    started.wait(5)
    others = [threading.Thread(target=lambda: results.append(cache.get(1, "a", slow))) for _ in range(4)]
    for t in others:
        t.start()
    release.set()
    for t in [first, *others]:
        t.join(5)
    assert results == ["page"] * 5 and len(count) == 1


def test_the_web_front_end_builds_a_page_once_until_the_docs_change(workspace, repo, monkeypatch):
    app = WebApp(docs_dir=repo / "docs")
    app.docs.interval = 0  # look at the files on every request
    calls = []
    real = web._native.render_view_html

    def counted(*args):
        calls.append(args)
        return real(*args)

    monkeypatch.setattr(web._native, "render_view_html", counted)
    first = call(app, "/", "mode=all&renderer=wasm")
    second = call(app, "/", "mode=all&renderer=wasm")
    assert first.code == second.code == 200 and first.text == second.text
    assert len(calls) == 1
    call(app, "/", "mode=all&renderer=mermaid")  # another page
    assert len(calls) == 2
    # A decision written to the docs makes a new revision: the page is built again.
    workspace.upsert_adr('{"id": "adr-2", "title": "Cache pages", "status": "draft", "decided_at": "2026-06-01", '
                         '"context": "c", "decision": "d", "consequences": "q"}', True)
    call(app, "/", "mode=all&renderer=wasm")
    assert len(calls) == 3
